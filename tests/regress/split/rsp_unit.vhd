use work.rsp_pkg.all;
entity rsp_unit is
  generic (K : integer);
  port (y : out rint := 0);
end entity rsp_unit;
architecture a of rsp_unit is
begin
  process
  begin
    y <= K;
    wait for 3 ns;
    y <= 2 * K;
    wait;
  end process;
end architecture a;
