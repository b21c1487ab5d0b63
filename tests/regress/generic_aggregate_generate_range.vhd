-- Unconstrained generics given aggregates whose ranges read the parameter
-- of the enclosing for-generate: each iteration's instance gets the bounds
-- of its own iteration.
entity gagr_leaf is
  generic (vec : bit_vector; tag : integer);
end entity;
architecture a of gagr_leaf is
begin
  assert false report integer'image(tag) & ": length " & integer'image(vec'length) & " left " & integer'image(vec'left) & " right " & integer'image(vec'right) severity note;
end architecture;
entity generic_aggregate_generate_range is
end entity;
architecture a of generic_aggregate_generate_range is
begin
  g : for i in 0 to 2 generate
    u : entity work.gagr_leaf generic map (vec => (0 to i => '1'), tag => 10 + i);
    v : entity work.gagr_leaf generic map (vec => (i + 1 downto 1 => '0'), tag => 20 + i);
  end generate;
end architecture;
