-- Two instances drive one std_logic line through their out ports (the
-- instances keep their interfaces): each is a driver of the line, resolved
-- with the other.
library ieee;
use ieee.std_logic_1164.all;
entity tristate_driver is
  port (en : in std_logic; d : in std_logic; y : out std_logic);
end tristate_driver;
architecture rtl of tristate_driver is
begin
  y <= d when en = '1' else 'Z';
end rtl;
library ieee;
use ieee.std_logic_1164.all;
entity tristate_ports is end tristate_ports;
architecture top of tristate_ports is
  signal bus_line : std_logic;
  signal en1, en2, d1, d2 : std_logic := '0';
begin
  u1 : entity work.tristate_driver port map (en1, d1, bus_line);
  u2 : entity work.tristate_driver port map (en2, d2, bus_line);
  process
  begin
    wait for 1 ns; report "none: " & std_logic'image(bus_line);
    en1 <= '1'; d1 <= '1'; wait for 1 ns; report "u1 drives 1: " & std_logic'image(bus_line);
    en2 <= '1'; d2 <= '0'; wait for 1 ns; report "both: " & std_logic'image(bus_line);
    en1 <= '0'; wait for 1 ns; report "u2 drives 0: " & std_logic'image(bus_line);
    wait;
  end process;
end top;
