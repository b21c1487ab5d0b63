entity dpk_unit is
  generic (G : integer := 1; EXTRA : integer := 3);
end entity dpk_unit;
architecture a of dpk_unit is
begin
  process
  begin
    wait for G * 1 ns;
    report "G=" & integer'image(G) & " X=" & integer'image(EXTRA);
    wait;
  end process;
end architecture a;
