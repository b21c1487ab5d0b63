-- The entity the configuration binds, analysed after the architecture
-- holding the instances
entity later_leaf is
  generic (n : integer := 1);
end entity;
architecture plain of later_leaf is
begin
  assert false report "plain n=" & integer'image(n) severity note;
end architecture;
architecture twice of later_leaf is
begin
  assert false report "twice n=" & integer'image(2 * n) severity note;
end architecture;
