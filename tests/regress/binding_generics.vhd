-- A binding indication's generic actual may be an expression over the
-- component's own generics: each stands for the value the instance gives it
-- (its generic map's actual, else the component's default).
entity binding_generics_cell is
  generic (g : integer := 3);
end binding_generics_cell;

architecture a of binding_generics_cell is
begin
  process
  begin
    report binding_generics_cell'path_name & " g = " & integer'image(g);
    wait;
  end process;
end a;

entity binding_generics is
end binding_generics;

architecture test of binding_generics is
  component socket
    generic (g : integer := 2);
  end component;
  for defaulted, mapped : socket use entity work.binding_generics_cell(a) generic map (g => g + g);
  for tripled : socket use entity work.binding_generics_cell(a) generic map (g => -g * 3);
begin
  defaulted : socket;
  mapped : socket generic map (g => 5);
  tripled : socket generic map (7);
end test;
