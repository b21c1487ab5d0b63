-- A configuration declaration binding instances with an entity aspect and no
-- maps: each entity generic and port takes the component's of the same
-- name, whatever the order of the two lists; a generic or input port the
-- component lacks keeps its default, an unconstrained generic left at the
-- component's default takes that default's bounds.
entity cdm_unit is
  generic (G : integer := 1; EXTRA : integer := 3; PAT : bit_vector := "01"; NM : string := "GC");
  port (b : in bit; tick : in bit := '1'; a : in bit; y : out bit_vector(1 to 2));
end entity cdm_unit;
architecture a1 of cdm_unit is
begin
  y <= a & b;
  process
  begin
    wait for G * 1 ns;
    report NM & " G=" & integer'image(G) & " X=" & integer'image(EXTRA) &
           " pl=" & integer'image(PAT'length) & " pat0=" & bit'image(PAT(PAT'left)) &
           " a=" & bit'image(a) & " b=" & bit'image(b) & " tick=" & bit'image(tick);
    wait;
  end process;
end architecture a1;
entity cfg_default_maps is
end entity cfg_default_maps;
architecture bench of cfg_default_maps is
  component cdm_unit is
    generic (G : integer := 5; PAT : bit_vector := "100"; NM : string := "GX");
    port (a : in bit; b : in bit; y : out bit_vector(1 to 2));
  end component;
  signal one : bit := '1';
  signal y2, y3, y4 : bit_vector(1 to 2);
begin
  gc2 : cdm_unit port map (one, '0', y2);
  gc3 : cdm_unit generic map (7, "1101", "GC3") port map (b => one, a => '0', y => y3);
  gc4 : cdm_unit generic map (NM => "GC4", G => 9) port map (a => one, b => one, y => y4);
  process
  begin
    wait for 10 ns;
    report "y2=" & bit'image(y2(1)) & bit'image(y2(2)) & " y3=" & bit'image(y3(1)) & bit'image(y3(2)) &
           " y4=" & bit'image(y4(1)) & bit'image(y4(2));
    wait;
  end process;
end architecture bench;
configuration cfg_default_maps_cfg of cfg_default_maps is
  for bench
    for gc2, gc3 : cdm_unit
      use entity work.cdm_unit(a1);
    end for;
    for others : cdm_unit
      use entity work.cdm_unit;
    end for;
  end for;
end configuration cfg_default_maps_cfg;
