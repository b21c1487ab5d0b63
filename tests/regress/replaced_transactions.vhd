-- A new assignment that removes its driver's only pending transaction:
-- inertial ones of another value at later times (the pending one alone in
-- its time, past other times, into a time of other drivers, out of a time
-- shared with another driver), transport ones at earlier or equal times,
-- and inertial ones of the same value, which keep the pending one.
entity replaced_transactions is
end replaced_transactions;

architecture rtl of replaced_transactions is
  signal a, b, c, d, e : integer := 0;
begin
  stimulus: process
  begin
    a <= 1 after 5 ns;
    b <= 1 after 5 ns;
    c <= 1 after 5 ns;
    d <= 1 after 9 ns;
    wait for 1 ns;
    -- a: 1 at 5 ns becomes 2 at 8 ns, past no other time; then 3 at 9 ns,
    -- into the time of d.
    a <= 2 after 7 ns;
    a <= 3 after 8 ns;
    -- b leaves the time it shares with c for 12 ns, past 9 ns.
    b <= 2 after 11 ns;
    -- e: transport to an earlier time, then to the same time.
    e <= transport 1 after 10 ns;
    e <= transport 2 after 6 ns;
    e <= transport 3 after 6 ns;
    wait for 1 ns;
    -- The same value keeps the pending transaction of c's driver.
    c <= 1 after 6 ns;
    -- d: an inertial assignment earlier than its pending one.
    d <= 4 after 2 ns;
    wait for 20 ns;
    -- A pulse shorter than the delay, many times over: never seen.
    for i in 1 to 10 loop
      a <= i mod 2 after 5 ns;
      wait for 1 ns;
    end loop;
    wait;
  end process;

  monitor: process
  begin
    wait on a, b, c, d, e;
    report time'image(now) & ": " & integer'image(a) & " " & integer'image(b) & " " & integer'image(c) & " " &
           integer'image(d) & " " & integer'image(e);
  end process;
end rtl;
