-- A wait with a condition and no sensitivity clause waits on the longest
-- static prefixes of the signal names of its condition: an element, a
-- slice, a record element, and a port whose actual is an element wake it;
-- events of the other parts of their signals do not.
entity waiter is
  port (c : in bit);
end waiter;

architecture a of waiter is
begin
  process
  begin
    wait until c = '1';
    report "c rose at " & time'image(now);
  end process;
end a;

entity wait_until_parts is
end wait_until_parts;

architecture a of wait_until_parts is
  type pair is record
    a, b : integer;
  end record;
  signal bits : bit_vector(0 to 3);
  signal r : pair := (0, 0);
begin
  u : entity work.waiter port map (c => bits(3));
  parts : process
  begin
    wait until bits(2) = '1' or r.b > 0 or bits(0 to 1) = "11";
    report "parts woke at " & time'image(now);
  end process;
  process
  begin
    wait for 1 ns;
    bits(3) <= '1';  -- u only
    wait for 1 ns;
    r.b <= 1;        -- parts only
    wait for 1 ns;
    r.a <= 1;        -- neither
    wait for 1 ns;
    bits(0) <= '1';  -- parts only
    wait for 1 ns;
    bits(3) <= '0';  -- u, which goes on waiting
    wait;
  end process;
end a;
