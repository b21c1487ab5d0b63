-- A procedure that waits may not be called by a process with a sensitivity
-- list: the design stops when the wait is reached, not when the procedure
-- is called and returns without waiting.
entity sensitivity_wait is
end sensitivity_wait;

architecture a of sensitivity_wait is
  signal trigger : bit;
  procedure maybe_wait(constant really : in boolean) is
  begin
    if really then
      wait for 1 ns;
    end if;
  end maybe_wait;
begin
  trigger <= '1' after 5 ns;
  process (trigger)
  begin
    maybe_wait(false);
    report "called without waiting at " & time'image(now);
    if trigger = '1' then
      maybe_wait(true);
      report "not reached";
    end if;
  end process;
end a;
