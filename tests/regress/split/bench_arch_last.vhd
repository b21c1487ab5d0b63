-- The most recently analysed architecture of the top entity.
architecture last of split_bench is
  signal d, q : bit;
begin
  dut : entity work.reg port map (d => d, q => q);
  process
  begin
    d <= '1';
    wait for 12 ns;
    report "architecture last: width = " & integer'image(width) & ", q = " & bit'image(q);
    wait;
  end process;
end;
