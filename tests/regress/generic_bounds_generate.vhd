-- Instances in for-generates whose generic actual is the generate's
-- parameter (once, nested, and next to an instance of the same entity with
-- a static actual): objects of subtypes bounded by that generic, scalars,
-- an enumeration, an array indexed by such a subtype and arrays of such
-- elements, variables and signals, start at their own instance's bounds.
entity gbg_cell is
  generic (g : integer := 3; w : integer := 2);
end entity;

architecture a of gbg_cell is
  subtype gi is integer range g to 10;
  subtype gd is integer range g + 20 downto 0;
  type level is (l0, l1, l2, l3, l4, l5, l6, l7);
  subtype gl is level range level'val(g mod 8) to l7;
  subtype idx is integer range g to g + w;
  type vec is array (idx) of gi;
  signal s : gd;
  signal sv : vec;
begin
  process
    variable x : gi;
    variable l : gl;
    variable v : vec;
  begin
    report integer'image(x) & " " & integer'image(s) & " " & level'image(l) & " " &
           integer'image(v'left) & " " & integer'image(v'right) & " " & integer'image(v(g)) & " " &
           integer'image(sv'length) & " " & integer'image(sv(g + w));
    wait;
  end process;
end architecture;

entity gbg_small is
  generic (g : integer := 3);
end entity;

architecture a of gbg_small is
  subtype gi is integer range g to 10;
  signal s : gi;
begin
  process
    variable x : gi;
  begin
    report "small " & integer'image(x) & " " & integer'image(s);
    wait;
  end process;
end architecture;

entity generic_bounds_generate is end entity;

architecture a of generic_bounds_generate is
begin
  g1 : for i in 1 to 3 generate
    u : entity work.gbg_cell generic map (g => i, w => i + 1);
  end generate;
  g2 : for i in 2 downto 1 generate
    g3 : for j in 0 to 1 generate
      u : entity work.gbg_cell generic map (g => i * 2 + j);
    end generate;
  end generate;
  u9 : entity work.gbg_cell generic map (g => 7, w => 1);
  g4 : for i in 1 to 2 generate
    s : entity work.gbg_small generic map (i);
  end generate;
  u8 : entity work.gbg_small generic map (9);
end architecture;
