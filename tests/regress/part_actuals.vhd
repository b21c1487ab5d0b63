-- Formals of mode out and inout associated part by part: the parts go in
-- and the results come back to each part's own actual.
entity part_actuals is end part_actuals;
architecture a of part_actuals is
  type pair is record a, b : integer; end record;
  type row is array (1 to 2) of integer;
  type rows is array (1 to 2) of row;
begin
  process
    -- Swaps the two elements and adds the step to each.
    procedure turn (p : inout pair; step : in integer) is
      variable t : integer;
    begin
      t := p.a;
      p.a := p.b + step;
      p.b := t + step;
    end;
    procedure fill (q : out row; first : in integer) is
    begin
      q(1) := first;
      q(2) := first + 1;
    end;
    procedure flip (m : inout rows) is
      variable t : row;
    begin
      t := m(1);
      m(1) := m(2);
      m(2) := t;
    end;
    variable v : pair := (1, 2);
    variable x, y : integer := 0;
    variable r1 : row := (10, 20);
    variable r2 : row := (30, 40);
  begin
    turn(p.a => v.b, p.b => v.a, step => 100);
    report "v = (" & integer'image(v.a) & ", " & integer'image(v.b) & ")";
    fill(q(2) => x, q(1) => y, first => 7);
    report "x = " & integer'image(x) & ", y = " & integer'image(y);
    flip(m(1) => r1, m(2) => r2);
    report "r1 = (" & integer'image(r1(1)) & ", " & integer'image(r1(2)) & "), r2 = (" &
           integer'image(r2(1)) & ", " & integer'image(r2(2)) & ")";
    wait;
  end process;
end a;
