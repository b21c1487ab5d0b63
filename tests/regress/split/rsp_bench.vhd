-- Signals of the resolved subtype: one no process drives, one driven by two
-- processes, one by two instances' ports and a process.
use work.rsp_pkg.all;
entity rsp_bench is
end entity rsp_bench;
architecture bench of rsp_bench is
  signal quiet : rint := 3;
  signal two : rint := 0;
  signal ports : rint := 0;
begin
  d1 : process
  begin
    two <= 4;
    wait for 2 ns;
    two <= 10;
    wait;
  end process;
  d2 : process
  begin
    wait for 1 ns;
    two <= -1;
    wait;
  end process;
  u1 : entity work.rsp_unit generic map (K => 5) port map (y => ports);
  u2 : entity work.rsp_unit generic map (K => 7) port map (y => ports);
  ports <= 100 after 4 ns;
  watch : process (two, ports)
  begin
    report "quiet=" & integer'image(quiet) & " two=" & integer'image(two) & " ports=" & integer'image(ports);
  end process;
end architecture bench;

-- A unit using the package that declares no signal of the resolved subtype.
use work.rsp_pkg.all;
entity rsp_plain is
end entity rsp_plain;
architecture bench of rsp_plain is
  signal s : integer := 3;
begin
  p : process
  begin
    wait for 1 ns;
    report "s=" & integer'image(s);
    wait;
  end process p;
end architecture bench;
