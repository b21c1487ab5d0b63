-- One process, one activation: a long loop of numeric_std vector arithmetic.
-- Every iteration makes temporaries (the operators' results); the loop's
-- memory must not grow with the iteration count.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity longloop is
  generic (n : natural := 200000);
end longloop;

architecture a of longloop is
begin
  process
    variable acc : unsigned(31 downto 0) := (others => '0');
    variable step : unsigned(31 downto 0) := to_unsigned(3, 32);
  begin
    for i in 1 to n loop
      acc := acc + step;
      acc := acc xor (acc srl 3);
    end loop;
    report "acc = " & integer'image(to_integer(acc(30 downto 0)));
    wait;
  end process;
end a;
