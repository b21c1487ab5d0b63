-- A failure stops the design at once: the statements after it never run,
-- not even a loop without a wait.
entity failure_then_loop is
end failure_then_loop;

architecture a of failure_then_loop is
  signal one : integer := 0;
begin
  one <= 1 after 1 ns;
  process
    variable x : integer := 0;
  begin
    wait for 2 ns;
    report "start";
    assert one = 2 report "boom" severity failure;
    while one = 1 loop
      x := (x + 1) mod 1000;
    end loop;
    report "after";
    wait;
  end process;
end a;

entity report_failure_then_loop is
end report_failure_then_loop;

architecture a of report_failure_then_loop is
  signal one : integer := 0;
begin
  one <= 1 after 1 ns;
  process
    variable x : integer := 0;
  begin
    wait for 2 ns;
    report "boom" severity failure;
    while one = 1 loop
      x := (x + 1) mod 1000;
    end loop;
    report "after";
    wait;
  end process;
end a;
