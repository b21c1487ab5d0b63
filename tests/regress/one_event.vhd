-- Two zero-delay assignments in one cycle: the last one wins and the
-- signal has one event.
entity one_event is
end one_event;

architecture rtl of one_event is
  signal s : integer := 0;
begin
  stimulus: process
  begin
    wait for 5 ns;
    s <= 1;
    s <= 2;
    wait;
  end process;

  count: process
    variable events : integer := 0;
  begin
    wait on s;
    events := events + 1;
    assert s /= 2 report "s is two" severity note;
    assert events = 1 report "more than one event" severity error;
  end process;
end rtl;
