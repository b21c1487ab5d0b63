-- numeric_std and numeric_bit used together: their UNSIGNED and SIGNED
-- share names, and each call takes the package of its operands' types
-- (operators, to_integer, resize, shifts, comparisons, conversions of
-- nested operator results, types named by expanded names).
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use ieee.numeric_bit.all;
entity ieee_numeric_std_and_bit is
end entity;

architecture a of ieee_numeric_std_and_bit is
  subtype nu is ieee.numeric_std.unsigned;
  subtype ns is ieee.numeric_std.signed;
  subtype bu is ieee.numeric_bit.unsigned;
  subtype bs is ieee.numeric_bit.signed;
begin
  process
    variable ua : nu(3 downto 0) := "1010";
    variable ub : nu(3 downto 0) := "0011";
    variable sa : ns(3 downto 0) := "1010";
    variable ba : bu(3 downto 0) := "0110";
    variable bb : bu(3 downto 0) := "0101";
    variable bsa : bs(3 downto 0) := "1001";
    variable v : std_logic_vector(3 downto 0);
    variable w : bit_vector(3 downto 0);
    variable t : nu(3 downto 0);
  begin
    report "std " & integer'image(to_integer(ua + ub)) & " " & integer'image(to_integer(ua + 1)) & " " &
           integer'image(to_integer((ua + ub) + 1)) & " " & integer'image(to_integer(sa - 3)) & " " &
           integer'image(to_integer(resize(ua * ub, 8))) & " " & integer'image(to_integer(shift_left(ua, 1)));
    report "bit " & integer'image(to_integer(ba + bb)) & " " & integer'image(to_integer(ba + 1)) & " " &
           integer'image(to_integer((ba + bb) + 1)) & " " & integer'image(to_integer(bsa - 3)) & " " &
           integer'image(to_integer(resize(ba * bb, 8))) & " " & integer'image(to_integer(shift_left(ba, 1)));
    report "compare " & boolean'image(ua + ub > 12) & " " & boolean'image(ba + bb > 12) & " " &
           boolean'image(ua >= ub) & " " & boolean'image(ba <= bb);
    v := std_logic_vector((ua + ub) + 1);
    w := bit_vector((ba + bb) + 1);
    t := ieee.numeric_std.unsigned(v) - 1;
    report "convert " & integer'image(to_integer(nu(v))) & " " & integer'image(to_integer(bu(w))) & " " &
           integer'image(to_integer(t)) & " " & integer'image(to_integer(ieee.numeric_bit.unsigned(w(2 downto 0))));
    t := to_unsigned(9, 4);
    report "by target " & integer'image(to_integer(t));
    wait;
  end process;
end architecture;
