entity gpk_unit is
  generic (G : integer := 1; EXTRA : integer := 3; PAT : bit_vector := "01");
end entity gpk_unit;
architecture a of gpk_unit is
begin
  process
  begin
    wait for G * 1 ns;
    report "G=" & integer'image(G) & " X=" & integer'image(EXTRA) & " pl=" & integer'image(PAT'length) &
           " p0=" & bit'image(PAT(PAT'left));
    wait;
  end process;
end architecture a;
