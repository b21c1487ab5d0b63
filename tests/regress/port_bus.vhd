-- A resolved port of the top entity driven by two processes of its
-- architecture: the port's callback is made after the architecture's
-- statements, so it resolves both drivers.
library ieee;
use ieee.std_logic_1164.all;

entity port_bus is
  port (p : inout std_logic);
end port_bus;

architecture rtl of port_bus is
begin
  one: process
  begin
    p <= '1';
    wait for 5 ns;
    p <= 'Z';
    wait;
  end process;

  two: process
  begin
    p <= 'L';
    wait;
  end process;

  watch: process (p)
  begin
    case p is
      when 'U' => report "U";
      when '1' => report "1";
      when 'L' => report "L";
      when others => report "other";
    end case;
  end process;
end rtl;
