-- Locals of subprograms whose subtypes are bounded by an instance's
-- generics start at the subtype's left bound: integer, enumeration (shown
-- by its position) and TIME ranges, scalars and arrays of them, in a
-- procedure and a function of the architecture and in a procedure of a
-- process, for instances with static actuals, defaults and a for-generate
-- parameter.
entity gbl_cell is
  generic (g : integer := 3; gt : time := 5 ns);
end entity;

architecture a of gbl_cell is
  subtype gi is integer range g to 10;
  subtype gd is integer range g + 20 downto 0;
  type level is (l0, l1, l2, l3, l4, l5, l6, l7);
  subtype gl is level range level'val(g) to l7;
  subtype gts is time range gt to 1 sec;
  type gi_pair is array (0 to 1) of gi;
  type gts_pair is array (1 downto 0) of gts;

  procedure show is
    variable v : gi;
    variable d : gd;
    variable l : gl;
    variable t : gts;
    variable p : gi_pair;
    variable q : gts_pair;
  begin
    report "arch " & integer'image(v) & " " & integer'image(d) & " " & integer'image(level'pos(l)) & " " &
           time'image(t) & " " & integer'image(p(1)) & " " & time'image(q(0));
  end procedure;

  function first return integer is
    variable v : gi;
  begin
    return v;
  end function;
begin
  show;

  process
    procedure inner is
      variable w : gd;
      variable t : gts;
      variable l : gl;
    begin
      report "inner " & integer'image(w) & " " & time'image(t) & " " & integer'image(level'pos(l)) & " " &
             integer'image(first);
    end procedure;
  begin
    inner;
    wait;
  end process;
end architecture;

entity generic_bounds_locals is end entity;

architecture a of generic_bounds_locals is
begin
  u1 : entity work.gbl_cell generic map (4, 6 ns);
  u2 : entity work.gbl_cell generic map (5, 7 ns);
  u3 : entity work.gbl_cell;
  g1 : for i in 1 to 2 generate
    u : entity work.gbl_cell generic map (g => i, gt => i * 1 us);
  end generate;
end architecture;
