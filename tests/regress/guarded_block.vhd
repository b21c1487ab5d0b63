-- A guarded block: the guarded assignment follows d while en is '1' and
-- keeps its value while the guard is false; the guard's signal wakes it.
entity guarded_block is
end guarded_block;

architecture rtl of guarded_block is
  signal en, d, q : bit;
begin
  g : block (en = '1')
  begin
    q <= guarded d;
  end block g;

  stim : process
  begin
    d <= '1';
    wait for 10 ns;
    en <= '1';
    wait for 10 ns;
    d <= '0';
    wait for 10 ns;
    en <= '0';
    wait for 10 ns;
    d <= '1';
    wait for 10 ns;
    en <= '1';
    wait;
  end process;

  watch : process (q)
  begin
    if q = '1' then report "q is 1"; else report "q is 0"; end if;
  end process;
end rtl;
