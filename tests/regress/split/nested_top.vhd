-- Instances in a generate and in a block, left unbound here, that a
-- configuration declaration of another file (nested_cfg.vhd) binds.
entity gtop is end;
architecture s of gtop is
  component comp is generic (k : integer := 4); port (o : out integer); end component;
  type arr is array (0 to 1) of integer;
  signal o : arr;
begin
  g : for i in 0 to 1 generate
    u : comp generic map (k => i + 10) port map (o => o(i));
  end generate;
  b : block
    signal x : integer;
  begin
    v : comp port map (o => x);
    process begin wait for 1 ns; report "x = " & integer'image(x); wait; end process;
  end block;
  process begin wait for 1 ns; report "o = " & integer'image(o(0)) & " " & integer'image(o(1)); wait; end process;
end;
