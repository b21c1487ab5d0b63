entity dfx_unit is
  generic (X : integer := 3; ID : integer := 0);
end entity dfx_unit;
architecture a of dfx_unit is
begin
  process
  begin
    wait for ID * 1 ns;
    report "unit " & integer'image(ID) & " X=" & integer'image(X);
    wait;
  end process;
end architecture a;
