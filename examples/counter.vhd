-- A loadable up-counter with an enable, in the library of the -O index.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.counter_pkg.all;

entity counter is
  port (clk, rst, en : in std_logic;
        q : out count_t);
end counter;

architecture rtl of counter is
  signal count : unsigned(WIDTH - 1 downto 0);
begin
  process (clk, rst)
  begin
    if rst = '1' then
      count <= (others => '0');
    elsif rising_edge(clk) then
      if en = '1' then
        count <= count + 1;
      end if;
    end if;
  end process;
  q <= std_logic_vector(count);
end rtl;
