-- A procedure that waits three levels deep resumes with the locals of
-- every level intact, while another process runs the same procedures.
entity deep_wait is
end deep_wait;
architecture a of deep_wait is
  signal tick : bit := '0';
  procedure level3(n : in integer; total : inout integer) is
    variable mine : integer;
  begin
    mine := n * 100;
    wait for 5 ns;
    total := total + mine;
  end level3;
  procedure level2(n : in integer; total : inout integer) is
    variable mine : integer;
  begin
    mine := n * 10;
    level3(n + 1, total);
    wait for 3 ns;
    total := total + mine;
  end level2;
  procedure level1(total : out integer) is
    variable mine : integer;
    variable sum : integer := 0;
  begin
    mine := 7;
    level2(2, sum);
    wait until tick = '1';
    total := sum + mine;
  end level1;
begin
  tick <= '1' after 20 ns;
  process
    variable result : integer := 0;
  begin
    level1(result);
    assert result = 300 + 20 + 7 report "locals lost across waits" severity error;
    assert now = 20 ns report "resumed at the wrong time" severity error;
    report "three levels resumed";
    wait;
  end process;
  other: process
    variable x : integer;
  begin
    for i in 1 to 3 loop
      x := 0;
      level2(i, x);
      assert x = (i + 1) * 100 + i * 10 report "second process lost its locals" severity error;
    end loop;
    report "second process done";
    wait;
  end process;
end a;
