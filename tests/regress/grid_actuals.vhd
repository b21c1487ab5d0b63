-- Formals of several dimensions associated element by element: each
-- element takes its own actual, by all of its indexes, in and back out.
entity grid_actuals is end grid_actuals;
architecture a of grid_actuals is
  type grid is array (1 to 2, 3 downto 2) of integer;
  type cube is array (0 to 1, 0 to 1, 5 to 5) of integer;
begin
  process
    -- Every element gets a value that tells its position.
    procedure mark (g : inout grid) is
    begin
      for i in g'range(1) loop
        for j in g'range(2) loop
          g(i, j) := g(i, j) * 10 + i * 2 + j;
        end loop;
      end loop;
    end;
    procedure weigh (g : in grid; sum : out integer) is
    begin
      sum := g(1, 3) * 1000 + g(1, 2) * 100 + g(2, 3) * 10 + g(2, 2);
    end;
    procedure fill (q : out cube) is
    begin
      for i in 0 to 1 loop
        for j in 0 to 1 loop
          q(i, j, 5) := i * 2 + j;
        end loop;
      end loop;
    end;
    variable a : integer := 1;
    variable b : integer := 2;
    variable c : integer := 3;
    variable d : integer := 4;
    variable w, c00, c01, c10, c11 : integer := -1;
  begin
    mark(g(2, 2) => d, g(1, 3) => a, g(2, 3) => c, g(1, 2) => b);
    report "a = " & integer'image(a) & ", b = " & integer'image(b) & ", c = " & integer'image(c) &
           ", d = " & integer'image(d);
    weigh(g(2, 3) => 3, g(1, 2) => 2, g(2, 2) => 4, g(1, 3) => 1, sum => w);
    report "w = " & integer'image(w);
    fill(q(1, 0, 5) => c10, q(0, 1, 5) => c01, q(1, 1, 5) => c11, q(0, 0, 5) => c00);
    report "c = " & integer'image(c00) & integer'image(c01) & integer'image(c10) & integer'image(c11);
    wait;
  end process;
end a;
