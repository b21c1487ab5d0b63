-- A register whose port widths read its generic, analysed on its own
library ieee;
use ieee.std_logic_1164.all;

entity slice_reg is
  generic (W : positive := 4; INIT : std_logic := '0');
  port (clk, rst : in std_logic;
        en : in std_logic := '1';
        d : in std_logic_vector(W - 1 downto 0);
        q : buffer std_logic_vector(W - 1 downto 0);
        qn : out std_logic_vector(W - 1 downto 0));
end entity slice_reg;
