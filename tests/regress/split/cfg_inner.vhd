-- An entity with more generics than the component bound to it declares.
entity inner is
  generic (passed_value : integer := 0; ignored_value : integer := 0);
  port (o : out integer);
end;
architecture r of inner is
begin
  o <= passed_value * 100 + ignored_value;
end;
