-- Processes sensitive to a slice and to a record element that is itself a
-- record wake only on events of those elements: of one element, of the
-- whole signal, of elements outside.
entity slice_sensitivity is
end slice_sensitivity;

architecture a of slice_sensitivity is
  type inner is record
    x, y : integer;
  end record;
  type outer is record
    p : integer;
    q : inner;
  end record;
  signal s : bit_vector(0 to 7) := x"00";
  signal r : outer := (0, (0, 0));
begin
  low : process (s(0 to 3))
  begin
    report "low at " & time'image(now);
  end process;

  high : process (s(4 to 7))
  begin
    report "high at " & time'image(now);
  end process;

  part : process (r.q)
  begin
    report "r.q at " & time'image(now);
  end process;

  process
  begin
    wait for 1 ns;
    s(6) <= '1';        -- high only
    wait for 1 ns;
    s <= x"82";         -- s(0) and s(6) change: both
    wait for 1 ns;
    s(2 to 5) <= "1111";  -- both
    wait for 1 ns;
    r.p <= 4;           -- not r.q
    wait for 1 ns;
    r.q.y <= 5;         -- r.q
    wait for 1 ns;
    r <= (4, (6, 5));   -- r.q.x changes
    wait;
  end process;
end a;
