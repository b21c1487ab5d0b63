-- Binding generic maps with expressions over the component's generics: in a
-- configuration declaration of a file of its own (cge_cfg.vhd), and in a
-- configuration specification, for instances that give the generics or leave
-- them at the component's defaults.
entity cge_unit is
  generic (G : integer := 1; W : integer := 2; NM : string := "GC");
  port (d : in bit_vector(W - 1 downto 0) := (others => '1'));
end entity cge_unit;
architecture a of cge_unit is
begin
  process
  begin
    wait for (G mod 50) * 1 ns;
    report NM & " G=" & integer'image(G) & " W=" & integer'image(W) & " dl=" & integer'image(d'length);
    wait;
  end process;
end architecture a;
entity cge_bench is
end entity cge_bench;
architecture bench of cge_bench is
  component cge_comp is
    generic (G : integer := 5; H : integer := 3; NM : string := "GX");
    port (d : in bit_vector(H downto 0));
  end component;
  component cge_spec is
    generic (G : integer := 6; NM : string := "GS");
  end component;
  for s1 : cge_spec use entity work.cge_unit(a) generic map (G => G + 100, W => G - 3, NM => NM) port map (d => open);
  signal v4 : bit_vector(3 downto 0) := "1010";
  signal v6 : bit_vector(5 downto 0) := "101010";
begin
  u1 : cge_comp generic map (G => 7) port map (d => v4);
  u2 : cge_comp generic map (NM => "U2", H => 5) port map (d => v6);
  u3 : cge_comp port map (v4);
  s1 : cge_spec generic map (NM => "S1");
end architecture bench;
