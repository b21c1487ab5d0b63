architecture rtl of apart_e is
begin
  y <= not a;
end architecture rtl;
