-- The "+", "-" and conv_integer of std_logic_signed (two's complement
-- std_logic_vector) and the reductions of std_logic_misc.
library ieee;
use ieee.std_logic_1164.all;
use ieee.std_logic_signed.all;
use ieee.std_logic_misc.all;
entity ieee_signed_misc is end;
architecture a of ieee_signed_misc is
begin
  process
    variable a, b : std_logic_vector(3 downto 0);
  begin
    a := "1110"; b := "0011";
    report "a = " & integer'image(conv_integer(a));
    report "a + b = " & integer'image(conv_integer(a + b));
    report "a - b = " & integer'image(conv_integer(a - b));
    report "or_reduce(a) = " & std_logic'image(or_reduce(a));
    report "and_reduce(b) = " & std_logic'image(and_reduce(b));
    wait;
  end process;
end;
