-- Ports whose integer and real ranges read generics, of every mode, with
-- constrained actuals of other ranges, open and expression actuals: the
-- values driven lie in both ranges, and an out port without a default
-- gives its actual its own range's left value.
entity pgr_src is
  generic (W : natural := 3; LO : integer := 0);
  port (i  : in integer range LO to W + 4;
        o  : out integer range LO to W + 4;
        io : inout integer range LO - 1 to W * 2;
        b  : buffer integer range LO to W + 4;
        r  : out real range 0.0 to real(W) * 2.0);
end entity pgr_src;
architecture rtl of pgr_src is
begin
  o <= 5 after 1 ns, i after 2 ns;
  b <= 7 after 1 ns, 2 after 3 ns;
  r <= 5.5 after 1 ns;
  process begin
    io <= 6;
    wait for 1 ns + LO * 100 ps;
    report "src: i=" & integer'image(i) & " io=" & integer'image(io) & " b=" & integer'image(b);
    io <= LO - 1;
    wait for 3 ns - LO * 200 ps;
    report "src: io=" & integer'image(io) & " b=" & integer'image(b);
    wait;
  end process;
end architecture rtl;
entity port_generic_range is end;
architecture bench of port_generic_range is
  signal vi, vo, vb : integer range 0 to 7 := 3;
  signal vio : integer range -1 to 6 := 0;
  signal vr : real range 0.0 to 6.0;
  signal wo : integer range 0 to 9;
begin
  u : entity work.pgr_src generic map (W => 3) port map (i => vi, o => vo, io => vio, b => vb, r => vr);
  w : entity work.pgr_src generic map (W => 5, LO => 1) port map (i => 6, o => wo, io => open, b => open, r => open);
  process begin
    report "t0 vo=" & integer'image(vo) & " wo=" & integer'image(wo);
    wait for 1500 ps;
    report "vo=" & integer'image(vo) & " vio=" & integer'image(vio) & " vb=" & integer'image(vb) & " vr10=" & integer'image(integer(vr * 10.0)) & " wo=" & integer'image(wo);
    vi <= 4;
    wait for 2 ns;
    report "vo=" & integer'image(vo) & " vio=" & integer'image(vio) & " vb=" & integer'image(vb) & " wo=" & integer'image(wo);
    wait;
  end process;
end;
