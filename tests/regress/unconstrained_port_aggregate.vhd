-- Tri-state drivers with ports of an unconstrained type, instantiated on
-- vectors of two widths: each instance's aggregates take their index
-- ranges from its own ports ((d'range => 'Z'), bounds read by 'HIGH and
-- 'LOW), the second instance's as well as the first's.
library ieee; use ieee.std_logic_1164.all;
entity tdrv is
  port (en : in std_logic; d : in std_logic_vector; b : out std_logic_vector;
        m : out std_logic_vector);
end entity tdrv;
architecture rtl of tdrv is
begin
  b <= d when en = '1' else (d'range => 'Z');
  m <= (d'high downto d'low + 1 => '0') & en;
end architecture rtl;

library ieee; use ieee.std_logic_1164.all;
entity unconstrained_port_aggregate is end;
architecture bench of unconstrained_port_aggregate is
  signal e0, e1 : std_logic := '0';
  signal d : std_logic_vector(7 downto 0) := "00000000";
  signal b : std_logic_vector(7 downto 0);
  signal m0 : std_logic_vector(3 downto 0);
  signal m1 : std_logic_vector(7 downto 0);
  function str(v : std_logic_vector) return string is
    variable r : string(1 to v'length);
    variable k : positive := 1;
  begin
    for i in v'range loop
      r(k) := std_logic'image(v(i))(2);
      k := k + 1;
    end loop;
    return r;
  end function;
begin
  u0 : entity work.tdrv port map (e0, d(3 downto 0), b(3 downto 0), m0);
  u1 : entity work.tdrv port map (e1, d, b, m1);
  process begin
    e0 <= '1'; e1 <= '1'; d <= "11000011";
    wait for 1 ns;
    report "t=1 b=" & str(b) & " m0=" & str(m0) & " m1=" & str(m1);
    e0 <= '0'; d <= "11001011";
    wait for 1 ns;
    report "t=2 b=" & str(b) & " m0=" & str(m0) & " m1=" & str(m1);
    e1 <= '0';
    wait for 1 ns;
    report "t=3 b=" & str(b) & " m0=" & str(m0) & " m1=" & str(m1);
    wait;
  end process;
end;
