-- Direct instantiations of different entities under one label, in sibling
-- generates and in sibling blocks: each instance is bound to its own entity.
entity sli_a is generic (g : integer := 0); end entity;
architecture a of sli_a is
begin
  process begin report "sli_a " & integer'image(g); wait; end process;
end architecture;

entity sli_b is generic (g : integer := 0); end entity;
architecture a of sli_b is
begin
  process begin report "sli_b " & integer'image(g); wait; end process;
end architecture;

entity same_label_instances is end entity;
architecture a of same_label_instances is
begin
  g1 : for i in 1 to 2 generate
    u : entity work.sli_a generic map (i);
  end generate;
  g2 : for i in 3 to 4 generate
    u : entity work.sli_b generic map (i);
  end generate;
  b1 : block begin
    v : entity work.sli_a generic map (5);
  end block;
  b2 : block begin
    v : entity work.sli_b generic map (6);
  end block;
end architecture;
