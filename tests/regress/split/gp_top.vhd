-- Instances of an entity of another file whose port types and port
-- defaults read its generics: entity instances with and without a generic
-- map, and a component instance bound by a configuration of its own file.
entity gp_bench is
end entity;
architecture structural of gp_bench is
  component gp_leaf is
    generic (W : integer := 4; LVL : bit := '0');
    port (x : in bit_vector(W - 1 downto 0); a : in bit := not LVL;
          len : out integer; z : out bit);
  end component;
  signal x4 : bit_vector(3 downto 0);
  signal x8 : bit_vector(7 downto 0) := "00000001";
  signal x6 : bit_vector(5 downto 0);
  signal l1, l2, l3 : integer;
  signal z1, z2, z3 : bit;
begin
  u1 : entity work.gp_leaf port map (x => x4, len => l1, z => z1);
  u2 : entity work.gp_leaf generic map (W => 8, LVL => '1') port map (x => x8, a => x8(0), len => l2, z => z2);
  u3 : component gp_leaf generic map (W => 6) port map (x => x6, a => '0', len => l3, z => z3);
  process
  begin
    wait for 1 ns;
    report "u1 " & integer'image(l1) & " " & bit'image(z1);
    report "u2 " & integer'image(l2) & " " & bit'image(z2);
    report "u3 " & integer'image(l3) & " " & bit'image(z3);
    wait;
  end process;
end architecture;
