-- An out port whose range reads a generic drives a value outside it: the
-- design stops.
entity pgr_out_src is
  generic (W : natural := 3);
  port (o : out integer range 0 to W + 4);
end entity pgr_out_src;
architecture rtl of pgr_out_src is
begin
  process begin
    o <= 7;
    wait for 1 ns;
    o <= W + 5;
    wait;
  end process;
end architecture rtl;
entity port_generic_range_out is end;
architecture bench of port_generic_range_out is
  signal v : integer range 0 to 20;
begin
  u : entity work.pgr_out_src generic map (W => 3) port map (o => v);
  process begin
    wait for 500 ps;
    report "v=" & integer'image(v);
    wait;
  end process;
end;
