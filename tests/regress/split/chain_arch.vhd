architecture a of chain is
  signal t : bit;
begin
  more : if n > 0 generate
    u : entity work.chain(a) generic map (n => n - 1) port map (i => i, o => t);
  end generate;
  last : if n = 0 generate
    t <= i;
  end generate;
  o <= t after 1 ns;
  process
  begin
    wait for 10 ns;
    report "level " & integer'image(n) & ": t = " & bit'image(t);
    wait;
  end process;
end;
