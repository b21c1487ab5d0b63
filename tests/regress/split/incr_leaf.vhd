-- An entity with a generic (b) that the component bound to it lacks.
entity leaf3 is
  generic (a : integer := 1; b : integer := 2);
  port (o : out integer);
end;
architecture r of leaf3 is
begin
  o <= a * 10 + b;
end;
