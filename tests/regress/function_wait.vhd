-- A function may not wait, not even in a procedure it calls: the design
-- stops when such a wait is reached. A procedure the function calls that
-- returns without waiting is fine, and the process itself may still wait
-- in a procedure after the function has returned.
entity function_wait is
end function_wait;

architecture a of function_wait is
  procedure pause(constant d : in time) is
  begin
    if d > 0 ns then wait for d; end if;
  end pause;

  procedure indirect(constant d : in time) is
  begin
    pause(d);
  end indirect;

  function twice(constant n : integer; constant d : time) return integer is
  begin
    indirect(d);
    return 2 * n;
  end twice;
begin
  process
    variable n : integer := 1;
  begin
    n := twice(n, 0 ns);
    report "function returned " & integer'image(n);
    pause(1 ns);
    report "process waited in a procedure until " & time'image(now);
    n := twice(n, 1 ns);
    report "not reached";
    wait;
  end process;
end a;
