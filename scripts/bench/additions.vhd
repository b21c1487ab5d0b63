-- One process, one activation: 100,000 additions of 128-bit numeric_std
-- values. The operator's inner loops run one iteration per bit, most of
-- which make no temporary.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity additions is
  generic (n : natural := 100000);
end additions;

architecture a of additions is
begin
  process
    variable acc : unsigned(127 downto 0) := (others => '0');
    variable step : unsigned(127 downto 0) := shift_left(to_unsigned(16#5A5A5A5#, 128), 64) + 12345;
  begin
    for i in 1 to n loop
      acc := acc + step;
    end loop;
    report "acc = " & integer'image(to_integer(acc(30 downto 0))) & " "
      & integer'image(to_integer(acc(94 downto 64)));
    wait;
  end process;
end a;
