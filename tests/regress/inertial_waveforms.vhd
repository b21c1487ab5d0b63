-- Inertial rejection with waveforms of several elements: the first element's
-- time bounds the rejection interval, only the run of transactions with the
-- new value just before it survives, and the later elements never reject
-- the earlier ones.
entity inertial_waveforms is
end inertial_waveforms;

architecture test of inertial_waveforms is
  signal a : integer := 67;
  signal b : integer := 0;
  signal c : integer := 0;
  signal d : integer := 0;
begin
  stimulus: process
  begin
    -- 1 at 5 ns is rejected; 6 at 10 ns carries the new first value and
    -- stays; 12 at 19 ns is replaced by the new waveform.
    a <= 1 after 5 ns, 6 after 10 ns, 12 after 19 ns;
    a <= 6 after 12 ns, 20 after 19 ns, 6 after 21 ns;
    -- A pending value other than the first element's is rejected.
    b <= 1 after 5 ns, 2 after 10 ns;
    b <= 3 after 12 ns, 4 after 14 ns;
    -- Only the run just before the new one: 1 at 3 ns goes with 2 at 5 ns.
    c <= transport 1 after 3 ns;
    c <= transport 2 after 5 ns;
    c <= 1 after 10 ns;
    -- A transport waveform rejects nothing.
    d <= transport 1 after 5 ns;
    d <= transport 2 after 10 ns, 3 after 12 ns;
    wait;
  end process;

  watch_a: process (a) begin report "a = " & integer'image(a); end process;
  watch_b: process (b) begin report "b = " & integer'image(b); end process;
  watch_c: process (c) begin report "c = " & integer'image(c); end process;
  watch_d: process (d) begin report "d = " & integer'image(d); end process;
end test;
