-- Postponed processes run after the last delta of a time step and see the
-- final values: a signal set to one then back to zero a delta later (the
-- process that sets it waits for 0 ns in between) wakes them once, with zero.
entity postponed_deltas is
end postponed_deltas;

architecture rtl of postponed_deltas is
  signal s : bit := '0';
  signal t : bit := '0';
begin
  stimulus: process
  begin
    wait for 10 ns;
    s <= '1';
    wait for 0 ns;
    s <= '0';
    wait for 5 ns;
    t <= '1';
    wait for 0 ns;
    t <= '0';
    wait;
  end process;

  by_list: postponed process (s)
  begin
    report "sensitivity list sees s = " & bit'image(s);
  end process;

  by_wait: postponed process
  begin
    wait on t;
    report "wait on sees t = " & bit'image(t);
  end process;
end rtl;
