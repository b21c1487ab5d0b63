-- A configuration's incremental binding associates entity ports that the
-- configuration specification left open with component ports the instance
-- associates (o2 => y2), and sets a generic; the instance u2 leaves that
-- component port open, so its entity port stays unconnected.
entity ipm_gate is
  generic (tpd : time := 1 ns);
  port (i : in bit; o : out bit; o2 : out bit);
end entity;
architecture prim of ipm_gate is
begin
  o <= not i after tpd;
  o2 <= i after tpd;
end architecture;

entity ipm_top is
end entity;
architecture a of ipm_top is
  component ipm_gate is
    port (a : in bit; y : out bit; y2 : out bit);
  end component;
  for u1 : ipm_gate use entity work.ipm_gate(prim) port map (i => a, o => y, o2 => open);
  for u2 : ipm_gate use entity work.ipm_gate(prim) port map (i => a, o => y, o2 => open);
  signal x : bit := '1';
  signal z, z2, w, w2 : bit;
begin
  u1 : component ipm_gate port map (a => x, y => z, y2 => z2);
  u2 : component ipm_gate port map (a => x, y => w, y2 => open);
  process is
  begin
    wait for 1500 ps;
    report "z = " & bit'image(z) & " z2 = " & bit'image(z2) & " w = " & bit'image(w) & " w2 = " & bit'image(w2);
    wait for 1 ns;
    report "z = " & bit'image(z) & " z2 = " & bit'image(z2) & " w = " & bit'image(w) & " w2 = " & bit'image(w2);
    x <= '0';
    wait for 3 ns;
    report "z = " & bit'image(z) & " z2 = " & bit'image(z2) & " w = " & bit'image(w) & " w2 = " & bit'image(w2);
    wait;
  end process;
end architecture;

configuration incremental_port_map of ipm_top is
  for a
    for u1 : ipm_gate
      generic map (tpd => 2 ns)
      port map (o2 => y2);
    end for;
    for u2 : ipm_gate
      port map (o2 => y2);
    end for;
  end for;
end configuration;
