-- std_logic_vector arithmetic: a few accumulators of numeric_std unsigned
-- values, added and combined every clock cycle.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity vectors is
end vectors;

architecture arith of vectors is
  signal clk : std_logic := '0';
  signal a, b, c : std_logic_vector(31 downto 0) := (others => '0');
begin
  clk <= not clk after 5 ns;

  accumulate: process (clk)
  begin
    if rising_edge(clk) then
      a <= std_logic_vector(unsigned(a) + 1);
      b <= std_logic_vector(unsigned(b) + unsigned(a));
      c <= (a xor b) or std_logic_vector(shift_left(unsigned(c), 1));
    end if;
  end process;
end arith;
