entity chain_bench is end;
architecture a of chain_bench is
  signal i, o : bit;
begin
  top : entity work.chain generic map (n => 3) port map (i => i, o => o);
  process
  begin
    i <= '1';
    wait for 3 ns;
    report "at 3 ns: o = " & bit'image(o);
    wait for 10 ns;
    report "at 13 ns: o = " & bit'image(o);
    wait;
  end process;
end;
