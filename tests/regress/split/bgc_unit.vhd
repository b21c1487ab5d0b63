entity bgc_unit is
  generic (ID : integer; A : integer; B : integer := 1; C : integer := 2);
end entity;
architecture rtl of bgc_unit is
begin
  p: process
  begin
    report "u" & integer'image(ID) & ": A=" & integer'image(A) & " B=" & integer'image(B) & " C=" & integer'image(C);
    wait;
  end process;
end architecture;
