-- Instances of an entity without generics or ports: component instances
-- and a direct entity instance, sharing one body under -D0.
entity portless_leaf is end;
architecture a of portless_leaf is
  signal n : integer := 0;
begin
  process begin
    n <= n + 1;
    wait for 1 ns;
    report portless_leaf'path_name & " counted " & integer'image(n);
    wait;
  end process;
end;
entity portless_instances is end;
architecture a of portless_instances is
  component portless_leaf end component;
  for all : portless_leaf use entity work.portless_leaf(a);
begin
  c1 : portless_leaf;
  c2 : portless_leaf;
  e1 : entity work.portless_leaf;
end;
