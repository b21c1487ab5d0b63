-- A transaction without event at one time wakes nothing; at the next time
-- the signal is not active any more ('ACTIVE, 'EVENT false), for scalar,
-- vector and record signals, whether the next time is reached by a
-- transaction or by a timeout.
entity active_times is
end entity;
architecture a of active_times is
  type pair is record
    a : integer;
    b : bit;
  end record;
  signal s : boolean := false;
  signal v : bit_vector(3 downto 0) := "0000";
  signal r : pair := (0, '0');
  signal t : bit := '0';
begin
  drive : process is
  begin
    s <= false after 1 ns, true after 3 ns;
    v <= "0000" after 1 ns;
    v(1) <= '0' after 5 ns;
    r <= (0, '0') after 1 ns;
    r.b <= '0' after 5 ns;
    t <= transport '1' after 2 ns, '0' after 6 ns;
    wait;
  end process;
  watch : process (s, t) is
  begin
    report time'image(now) & " s act=" & boolean'image(s'active) & " ev=" & boolean'image(s'event) & " v act=" & boolean'image(v'active) & " v(1) act=" & boolean'image(v(1)'active) & " r act=" & boolean'image(r'active) & " r.b act=" & boolean'image(r.b'active);
  end process;
  timed : process is
  begin
    wait for 1500 ps;
    report time'image(now) & " timed: s act=" & boolean'image(s'active) & " v act=" & boolean'image(v'active) & " r act=" & boolean'image(r'active);
    wait for 4 ns;
    report time'image(now) & " timed: v act=" & boolean'image(v'active) & " r act=" & boolean'image(r'active);
    wait;
  end process;
end architecture;
