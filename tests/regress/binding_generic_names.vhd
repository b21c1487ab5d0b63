-- A binding's generic map actual that names a generic of the component
-- which the bound entity also declares: the name is the component's
-- (its value, not the entity generic being associated), in a
-- configuration specification and in a configuration declaration.
entity binding_generics_leaf is generic (g : integer := 3; h : integer := 5); end binding_generics_leaf;
architecture a of binding_generics_leaf is
begin
  process begin
    report "g=" & integer'image(g) & " h=" & integer'image(h);
    wait;
  end process;
end a;

entity binding_generics is end binding_generics;
architecture a of binding_generics is
  component socket generic (g : integer := 2; h : integer := 7); end component;
  for u1 : socket use entity work.binding_generics_leaf(a) generic map (g => g * 10 + h, h => g);
begin
  u1 : socket;
  u2 : socket;
end a;

configuration binding_generics_cfg of binding_generics is
  for a
    for u2 : socket use entity work.binding_generics_leaf(a) generic map (g => g + g, h => h + 1);
    end for;
  end for;
end binding_generics_cfg;
