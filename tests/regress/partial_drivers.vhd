-- Processes drive parts of one std_logic_vector: a slice through an alias,
-- single elements and a slice. Each element resolves only the drivers of
-- the processes that assign it; an element nobody drives keeps its value.
library ieee;
use ieee.std_logic_1164.all;
entity partial_drivers is
end partial_drivers;
architecture rtl of partial_drivers is
  signal s : std_logic_vector(7 downto 0);
  alias high : std_logic_vector(3 downto 0) is s(7 downto 4);
begin
  low: process
  begin
    s(1 downto 0) <= "10";
    wait for 5 ns;
    s(0) <= 'Z';
    wait;
  end process;

  upper: process
  begin
    high <= "0110";
    s(0) <= '1';
    wait for 10 ns;
    high <= "1110";
    wait;
  end process;

  watch: process (s)
    variable line : string(1 to 8);
  begin
    for i in 7 downto 0 loop
      case s(i) is
        when 'U' => line(8 - i) := 'U';
        when 'X' => line(8 - i) := 'X';
        when '0' => line(8 - i) := '0';
        when '1' => line(8 - i) := '1';
        when 'Z' => line(8 - i) := 'Z';
        when others => line(8 - i) := '?';
      end case;
    end loop;
    report line;
  end process;
end rtl;
