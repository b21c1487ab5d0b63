-- A third architecture of latest_leaf analysed after the two others, from
-- a file of its own
architecture third of latest_leaf is
begin
  y <= 3;
end architecture third;
