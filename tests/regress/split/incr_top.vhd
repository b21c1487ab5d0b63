entity ibtop is end;
architecture s of ibtop is
  component comp is
    generic (a : integer := 5);
    port (o : out integer);
  end component;
  for u : comp use entity work.leaf3(r);
  signal o : integer;
begin
  u : comp port map (o => o);
  process
  begin
    wait for 1 ns;
    report "o = " & integer'image(o);
    wait;
  end process;
end;
