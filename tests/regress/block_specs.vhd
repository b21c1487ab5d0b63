-- Configuration specifications in the declarations of block statements bind
-- the instances of those blocks; around them, the architecture's own
entity bs_leaf is
  generic (tag : string := "?");
end entity;
architecture a2 of bs_leaf is begin
  process begin report tag & " a2"; wait; end process;
end architecture;
architecture a3 of bs_leaf is begin
  process begin report tag & " a3"; wait; end process;
end architecture;
architecture a1 of bs_leaf is begin
  process begin report tag & " a1"; wait; end process;
end architecture;
entity block_specs is end entity;
architecture a of block_specs is
  component c generic (tag : string); end component;
  component d generic (tag : string); end component;
  for all : d use entity work.bs_leaf(a3);
begin
  top_u : d generic map ("top_u");
  b : block
    for u : c use entity work.bs_leaf(a2);
    for others : c use entity work.bs_leaf(a3);
  begin
    u : c generic map ("b.u");
    w : c generic map ("b.w");
    inner : block
      for all : c use entity work.bs_leaf(a2);
    begin
      v : c generic map ("b.inner.v");
    end block;
  end block;
  b2 : block
    for all : d use entity work.bs_leaf(a2);
  begin
    x : d generic map ("b2.x");
  end block;
end architecture;
