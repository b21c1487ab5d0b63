-- Ports left open take their defaults, which read the generics the
-- instance maps: an entity instance with and without a generic map, a
-- component instance whose component declares the generics of the entity,
-- and one whose component names the generic and orders the ports otherwise,
-- bound by a configuration specification (the component's default applies).
entity opd_sub is
  generic (W : integer := 4);
  port (p : in integer := W * 2; q : in bit_vector(0 to W - 1) := (others => '1'));
end entity;
architecture a of opd_sub is
begin
  process is
  begin
    wait for W * 1 ns;
    report "W " & integer'image(W) & " p " & integer'image(p) & " q'length " & integer'image(q'length) &
           " q(0) " & bit'image(q(0));
    wait;
  end process;
end architecture;

entity open_port_defaults is
end entity;
architecture a of open_port_defaults is
  component opd_sub is
    generic (W : integer := 4);
    port (p : in integer := W * 2; q : in bit_vector(0 to W - 1) := (others => '1'));
  end component;
  component opd_other is
    generic (n : integer := 5);
    port (q : in bit_vector(0 to n - 1) := (others => '1'); p : in integer := n * 3 + 2);
  end component;
  for u2 : opd_sub use entity work.opd_sub;
  for u5 : opd_other use entity work.opd_sub generic map (W => n) port map (p => p, q => q);
begin
  u1 : entity work.opd_sub generic map (W => 8) port map (p => open, q => open);
  u2 : opd_sub generic map (W => 3);
  u3 : entity work.opd_sub;
  u5 : opd_other generic map (n => 6);
end architecture;
