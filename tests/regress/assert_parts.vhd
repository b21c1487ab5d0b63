-- A concurrent assertion and a concurrent procedure call are sensitive to
-- the longest static prefixes of the signal names they read: each runs
-- again only on events of the element, slice or record field it names,
-- not on events of the other parts of the same signal. So does one on an
-- element of a port whose actual is a slice, and a postponed one on the
-- first element, which shares its address with the whole signal.
entity part_watcher is
  port (v : in bit_vector(0 to 3));
end part_watcher;

architecture a of part_watcher is
begin
  assert v(2) = '0' report "port element v(2) is '1' at " & time'image(now);
end a;

entity assert_parts is
end assert_parts;

architecture a of assert_parts is
  type pair is record
    lo, hi : bit;
  end record;
  signal bits : bit_vector(0 to 7);
  signal rec : pair;
  procedure watch(signal b : in bit; name : string) is
  begin
    if b = '1' then
      report name & " called at " & time'image(now) & " with '1'";
    end if;
  end procedure;
begin
  assert bits(3) = '0' report "element bits(3) is '1' at " & time'image(now);
  assert bits(4 to 5) = "00" report "slice bits(4 to 5) is not ""00"" at " & time'image(now);
  postponed assert bits(0) = '0' report "postponed element bits(0) is '1' at " & time'image(now);
  assert rec.hi = '0' report "field rec.hi is '1' at " & time'image(now);
  watch(bits(6), "watch(bits(6))");
  u : entity work.part_watcher port map (v => bits(4 to 7));
  process
  begin
    wait for 1 ns;
    bits(3) <= '1';    -- the element
    wait for 1 ns;
    bits(5) <= '1';    -- the slice
    wait for 1 ns;
    rec.hi <= '1';     -- the field
    wait for 1 ns;
    bits(6) <= '1';    -- the call
    wait for 1 ns;
    bits(0) <= '1';    -- the postponed element
    wait for 1 ns;
    bits(7) <= '1';    -- none
    wait for 1 ns;
    rec.lo <= '1';     -- none
    wait for 1 ns;
    bits(2) <= '1';    -- none
    wait for 1 ns;
    bits(4) <= '1';    -- the slice again
    wait;
  end process;
end a;
