-- The GUARD signal of a block is active in the cycles where an element its
-- expression reads is active, once however many are, and in no other: an
-- event on another element of the same vector leaves it.
entity guard_prefixes is end;
architecture t of guard_prefixes is
  signal en : bit_vector(0 to 2) := "011";
  signal s : bit;
begin
  b : block (en(1) = '1' or en(2) = '1')
  begin
    process begin
      wait on GUARD'transaction;
      report "GUARD active, GUARD=" & boolean'image(GUARD);
    end process;
  end block;
  -- A guarded assignment runs again when its GUARD changes, not when an
  -- element its guard does not read does.
  g : block (en(1) = '1')
  begin
    s <= guarded '1';
  end block;
  process begin
    wait on s'transaction;
    report "s assigned at " & time'image(now);
  end process;
  process begin
    wait for 1 ns;
    en(2) <= '0';           -- read element changes, GUARD stays TRUE
    wait for 1 ns;
    en(0) <= '1';           -- an element the guard does not read
    wait for 1 ns;
    en(1) <= '0';           -- GUARD becomes FALSE
    wait for 1 ns;
    en(1) <= '0';           -- a transaction without an event
    wait for 1 ns;
    en(1 to 2) <= "11";     -- both read elements change in one cycle
    wait;
  end process;
end;
