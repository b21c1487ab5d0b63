-- A memory whose words and depth come from its generics; its architecture
-- is analysed from a file of its own.
library ieee;
use ieee.std_logic_1164.all;
entity gmem is
  generic (AW : positive := 1; W : positive := 3);
  port (clk, we : in std_logic; addr : in natural;
        din : in std_logic_vector(W - 1 downto 0);
        dout : out std_logic_vector(W - 1 downto 0));
end entity gmem;
