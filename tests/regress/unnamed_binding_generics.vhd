-- Component generics that the binding's generic map does not name are not
-- passed on (the entity's generics keep their defaults), through a
-- configuration specification and a configuration declaration; a component
-- generic the binding names and the instance leaves open gives its default.
entity ung_leaf is
  generic (a : integer := 1; b : integer := 2);
end entity;
architecture x of ung_leaf is
begin
  process is
  begin
    report "a=" & integer'image(a) & " b=" & integer'image(b);
    wait;
  end process;
end architecture;

entity ung_top is
end entity;
architecture s of ung_top is
  component ung_leaf is
    generic (a : integer := 10; b : integer := 20; c : integer := 30);
  end component;
  for u1 : ung_leaf use entity work.ung_leaf(x) generic map (a => a);
  for u3 : ung_leaf use entity work.ung_leaf(x) generic map (a => c, b => b);
begin
  u1 : ung_leaf generic map (a => 5, b => 6, c => 7);
  u2 : ung_leaf generic map (a => 8, b => 9);
  u3 : ung_leaf generic map (b => 4);
end architecture;

configuration unnamed_binding_generics of ung_top is
  for s
    for u2 : ung_leaf use entity work.ung_leaf(x) generic map (b => b);
    end for;
  end for;
end configuration;
