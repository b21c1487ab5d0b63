-- Constants shared by the example counter.
library ieee;
use ieee.std_logic_1164.all;

package counter_pkg is
  constant WIDTH : natural := 4;
  subtype count_t is std_logic_vector(WIDTH - 1 downto 0);
end counter_pkg;
