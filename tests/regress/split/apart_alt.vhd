architecture alt of apart_e is
begin
  y <= a;
end architecture alt;
