-- Ports of an instance passed to subprograms that ask for the last value
-- of their signal formal: rising_edge of a clock port in a flip-flop, and
-- a concurrent call of a procedure that delays its input by 1 ns after a
-- rise and by 2 ns otherwise. The last value is kept by the actual
-- signals behind the ports.
library ieee;
use ieee.std_logic_1164.all;

package port_delays is
  procedure follow (signal o : out std_ulogic; signal i : in std_ulogic);
end port_delays;

package body port_delays is
  procedure follow (signal o : out std_ulogic; signal i : in std_ulogic) is
  begin
    if i'last_value = '0' then
      o <= transport i after 1 ns;
    else
      o <= transport i after 2 ns;
    end if;
  end follow;
end port_delays;

library ieee;
use ieee.std_logic_1164.all;
use work.port_delays.all;

entity edge_cell is
  port (clk, d : in std_ulogic; q, d_late : out std_ulogic);
end edge_cell;

architecture rtl of edge_cell is
begin
  follow(d_late, d);

  flop : process (clk)
  begin
    if rising_edge(clk) then
      q <= d;
    end if;
  end process;
end rtl;

library ieee;
use ieee.std_logic_1164.all;

entity port_last_value is
end port_last_value;

architecture bench of port_last_value is
  signal clk, d : std_ulogic := '0';
  signal q, d_late : std_ulogic;
begin
  u1 : entity work.edge_cell port map (clk => clk, d => d, q => q, d_late => d_late);

  clk <= '1' after 10 ns, '0' after 20 ns, '1' after 30 ns, 'X' after 40 ns, '1' after 50 ns;
  d <= '1' after 5 ns, '0' after 25 ns, '1' after 45 ns;

  watch : process (q, d_late)
  begin
    report "q = " & std_ulogic'image(q) & " d_late = " & std_ulogic'image(d_late) & " at " & time'image(now);
  end process;
end bench;
