-- Two processes drive one std_logic signal: '0' against '1' resolves to
-- 'X'; when one driver releases to 'Z' the signal follows the other.
library ieee;
use ieee.std_logic_1164.all;

entity resolved_bus is
end resolved_bus;

architecture rtl of resolved_bus is
  signal b : std_logic;
begin
  one: process
  begin
    b <= '0';
    wait for 10 ns;
    b <= 'Z';
    wait for 10 ns;
    b <= '1';
    wait;
  end process;

  two: process
  begin
    b <= '1';
    wait for 5 ns;
    b <= 'Z';
    wait for 10 ns;
    b <= 'H';
    wait;
  end process;

  watch: process (b)
  begin
    case b is
      when 'U' => report "U";
      when 'X' => report "X";
      when '0' => report "0";
      when '1' => report "1";
      when 'Z' => report "Z";
      when 'H' => report "H";
      when others => report "other";
    end case;
  end process;
end rtl;
