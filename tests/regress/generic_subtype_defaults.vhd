-- Objects of scalar subtypes whose bounds read an instance's generics start
-- at the subtype's left bound: integer, enumeration, TIME and REAL ranges,
-- ascending and descending, for variables and signals, in instances with
-- static actuals, and through an outer instance's generic.
entity gsd_cell is
  generic (g : integer := 3; gt : time := 5 ns; gr : real := 1.5);
end entity;

architecture a of gsd_cell is
  subtype gi is integer range g to 10;
  subtype gd is integer range g + 20 downto 0;
  subtype gt_span is time range gt to 10 sec;
  subtype gr_span is real range gr to 10.0;
  type level is (l0, l1, l2, l3, l4, l5, l6, l7);
  subtype gl is level range level'val(g mod 8) to l7;
  signal s_t : gt_span;
  signal s_i : gd;
begin
  process
    variable x : gi;
    variable d : gd;
    variable t : gt_span;
    variable r : gr_span;
    variable l : gl;
  begin
    report integer'image(x) & " " & integer'image(d) & " " & time'image(t) & " " &
           integer'image(integer(r * 10.0)) & " " & level'image(l) & " " & time'image(s_t) & " " &
           integer'image(s_i);
    wait;
  end process;
end architecture;

entity gsd_outer is
  generic (og : integer := 1; ot : time := 1 ns);
end entity;

architecture a of gsd_outer is
begin
  inner : entity work.gsd_cell generic map (og + 1, ot + 1 ps, 0.5);
end architecture;

entity generic_subtype_defaults is end entity;

architecture a of generic_subtype_defaults is
begin
  u1 : entity work.gsd_cell generic map (4, 6 ns, 2.5);
  u2 : entity work.gsd_cell generic map (5, 10 sec + 1 fs - 1 fs, 3.5);
  u3 : entity work.gsd_cell;
  o1 : entity work.gsd_outer generic map (7, 2 ns);
  o2 : entity work.gsd_outer generic map (8, 3 ns);
end architecture;
