-- A configuration declaration binds a component to an entity that has a
-- generic before the component's own: the binding's generic map gives the
-- entity's generic the component's generic (width => width), which takes
-- the instance's value.
entity cgl_reg is
  generic (extra : integer; width : positive);
  port (q : out bit_vector(0 to width - 1));
end entity;
architecture beh of cgl_reg is
begin
  q <= (others => '1');
  process
  begin
    report "width " & integer'image(width) & " extra " & integer'image(extra) & " q " & integer'image(q'length);
    wait;
  end process;
end architecture;

entity cgl_top is
end entity;
architecture structural of cgl_top is
  component cgl_reg is
    generic (width : positive);
    port (q : out bit_vector(0 to width - 1));
  end component;
  signal s : bit_vector(0 to 5);
begin
  r : component cgl_reg generic map (width => 6) port map (q => s);
  check : process is
  begin
    wait for 1 ns;
    report "s = " & integer'image(s'length) & " " & bit'image(s(0)) & bit'image(s(5));
    wait;
  end process;
end architecture;

configuration config_generic_local of cgl_top is
  for structural
    for r : cgl_reg
      use entity work.cgl_reg(beh) generic map (extra => 3, width => width);
    end for;
  end for;
end configuration;
