-- Signal timing of the simulation cycle: a wait for 0 ns resumes in the next
-- delta with the processes the current one woke; 'ACTIVE holds for one delta;
-- an inertial assignment rejects an earlier zero-delay assignment of another
-- value within its rejection interval. One entity per behaviour.
entity wait_zero_delta is
end wait_zero_delta;
architecture rtl of wait_zero_delta is
  signal a, b, c : integer := 0;
begin
  chain : process
  begin
    a <= 1;
    wait on a;
    b <= 2;
    wait on b;
    c <= 3;
    wait;
  end process;
  watcher : process
  begin
    wait for 0 ns;
    report "after wait for 0 ns: a = " & integer'image(a) & ", b = " & integer'image(b) & ", c = " & integer'image(c);
    wait for 0 ns;
    report "after another: a = " & integer'image(a) & ", b = " & integer'image(b) & ", c = " & integer'image(c);
    wait for 0 ns;
    report "after a third: a = " & integer'image(a) & ", b = " & integer'image(b) & ", c = " & integer'image(c);
    wait;
  end process;
end rtl;

entity active_one_delta is
end active_one_delta;
architecture rtl of active_one_delta is
  signal s : bit := '0';
  signal t : bit := '0';
begin
  process
  begin
    wait for 1 ns;
    s <= '1';
    t <= '1';
    wait;
  end process;
  process
  begin
    wait on s;
    report "delta of the event: s'active = " & boolean'image(s'active) & ", s'event = " & boolean'image(s'event);
    wait for 0 ns;
    report "next delta: s'active = " & boolean'image(s'active) & ", s'event = " & boolean'image(s'event);
    wait for 2 ns;
    report "later: s'active = " & boolean'image(s'active) & ", s'event = " & boolean'image(s'event);
    wait;
  end process;
  process (t)
  begin
    report "t changed: s'active = " & boolean'image(s'active) & ", t'active = " & boolean'image(t'active);
  end process;
end rtl;

entity inertial_reject is
end inertial_reject;
architecture rtl of inertial_reject is
  signal s : integer := 0;
  signal u : integer := 0;
begin
  process
  begin
    s <= 5;
    s <= 7 after 2 ns;
    u <= 5 after 1 ns;
    u <= 5 after 3 ns;
    wait for 5 ns;
    s <= 9;
    s <= 11 after 2 ns;
    u <= 6;
    u <= 6 after 2 ns;
    wait for 5 ns;
    s <= 13;
    s <= transport 15 after 2 ns;
    wait;
  end process;
  process (s)
  begin
    report "s = " & integer'image(s) & " at " & time'image(now);
  end process;
  process (u)
  begin
    report "u = " & integer'image(u) & " at " & time'image(now);
  end process;
end rtl;

-- The same rejection for a TIME signal (its transactions are queued even
-- without a delay) and for the elements of bit vectors.
entity inertial_reject_kinds is
end inertial_reject_kinds;
architecture rtl of inertial_reject_kinds is
  signal t : time := 0 ns;
  signal v4 : bit_vector(0 to 3) := "0000";
  signal v8 : bit_vector(0 to 7) := "00000000";
  signal b : bit := '0';
begin
  process
  begin
    wait for 1 ns;
    t <= 5 ns;
    t <= 7 ns after 2 ns;
    v4 <= "0101";
    v4 <= "1100" after 2 ns;
    v8 <= "01010101";
    v8 <= "11001100" after 2 ns;
    b <= '1';
    b <= '1' after 2 ns;
    wait;
  end process;
  process (t) begin report "t = " & time'image(t) & " at " & time'image(now); end process;
  process (v4) begin
    report "v4 = " & bit'image(v4(0)) & bit'image(v4(1)) & bit'image(v4(2)) & bit'image(v4(3)) & " at " & time'image(now);
  end process;
  process (v8) begin
    report "v8 = " & bit'image(v8(0)) & bit'image(v8(1)) & bit'image(v8(2)) & bit'image(v8(3)) &
      bit'image(v8(4)) & bit'image(v8(5)) & bit'image(v8(6)) & bit'image(v8(7)) & " at " & time'image(now);
  end process;
  process (b) begin report "b = " & bit'image(b) & " at " & time'image(now); end process;
end rtl;
