-- Concurrent signal assignments are sensitive to the longest static
-- prefixes of the signal names they read: a conditional, a selected and a
-- plain assignment run only on events of the elements they read, which
-- 'ACTIVE of their targets shows.
entity concurrent_parts is
end concurrent_parts;

architecture a of concurrent_parts is
  signal bits : bit_vector(0 to 3);
  signal plain, chosen, selected : bit;
begin
  plain <= bits(2);
  chosen <= bits(1) when bits(2) = '1' else '0';
  with bits(1) select
    selected <= '1' when '1', '0' when others;
  process (plain'transaction, chosen'transaction, selected'transaction)
  begin
    if now > 0 ns then
      report "transaction at " & time'image(now) & ": plain " & boolean'image(plain'active) &
        ", chosen " & boolean'image(chosen'active) & ", selected " & boolean'image(selected'active);
    end if;
  end process;
  process
  begin
    wait for 1 ns;
    bits(3) <= '1';  -- none
    wait for 1 ns;
    bits(0) <= '1';  -- none
    wait for 1 ns;
    bits(2) <= '1';  -- plain and chosen
    wait for 1 ns;
    bits(1) <= '1';  -- chosen and selected
    wait;
  end process;
end a;
