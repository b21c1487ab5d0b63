-- Port map formals written as elements of the port (c(0) => x0) while the
-- architecture declares objects of the same names that are no arrays: the
-- formal part names the port of the instantiated unit.
entity shadowed_sub is
  port (c : in bit_vector(1 downto 0); y : out bit_vector(1 downto 0));
end shadowed_sub;

architecture a of shadowed_sub is
begin
  y <= c;
end a;

entity port_formal_names_shadowed is
end port_formal_names_shadowed;

architecture a of port_formal_names_shadowed is
  component shadowed_sub
    port (c : in bit_vector(1 downto 0); y : out bit_vector(1 downto 0));
  end component;
  for u2 : shadowed_sub use entity work.shadowed_sub;
  signal c : integer := 5;
  signal y : bit := '0';
  signal x0, x1 : bit := '1';
  signal r1, r2 : bit_vector(1 downto 0);
begin
  u1 : entity work.shadowed_sub port map (c(0) => x0, c(1) => y, y => r1);
  u2 : shadowed_sub port map (c(1) => x1, c(0) => y, y(1) => r2(0), y(0) => r2(1));
  process
  begin
    wait for 1 ns;
    report "r1=" & bit'image(r1(1)) & bit'image(r1(0)) & " r2=" & bit'image(r2(1)) & bit'image(r2(0)) & " c=" & integer'image(c);
    wait;
  end process;
end a;
