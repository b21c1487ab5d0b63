-- 1,000 small clocked cells under a for-generate: each adds its
-- neighbour's byte, shifted right, and a constant to its own byte every
-- 10 ns through numeric_std "+" and shift_right.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity gencells is
  generic (n : natural := 1000);
end gencells;

architecture rtl of gencells is
  type bytes is array (0 to n) of unsigned(7 downto 0);
  signal clk : std_logic := '0';
  signal r : bytes := (others => (others => '0'));
begin
  clk <= not clk after 5 ns;
  r(0) <= x"A5";

  cells: for i in 1 to n generate
    cell: process (clk)
    begin
      if rising_edge(clk) then
        r(i) <= r(i) + shift_right(r(i - 1), 1) + to_unsigned(i mod 256, 8);
      end if;
    end process;
  end generate;

  check: process
    variable sum : natural := 0;
  begin
    wait for 20 us - 1 ns;
    for i in 1 to n loop
      sum := (sum + to_integer(r(i))) mod 65536;
    end loop;
    report "r(n) " & integer'image(to_integer(r(n))) & " sum " & integer'image(sum);
    wait;
  end process;
end rtl;
