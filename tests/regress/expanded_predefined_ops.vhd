-- An operator named by an expanded name of the package that declares its
-- type (`std.standard."<"(a, b)`, `work.pkg."+"(a, b)`) is the predefined
-- operator, also inside a user-defined overload of the same operator.
package expanded_ops_pkg is
  type small is range 0 to 100;
end;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.expanded_ops_pkg.all;

entity expanded_predefined_ops is
end entity;

architecture a of expanded_predefined_ops is
  function "<"(l, r : bit_vector) return boolean is
  begin
    return std.standard."<"(r, l);
  end function;

  function "="(l, r : bit_vector) return boolean is
  begin
    return not std.standard."="(l, r);
  end function;

  function "and"(l, r : bit_vector) return bit_vector is
  begin
    return std.standard."or"(l, r);
  end function;

  function "+"(l, r : integer) return integer is
  begin
    return std.standard."-"(l, r);
  end function;

  function "-"(l : integer) return integer is
  begin
    return std.standard."-"(std.standard."+"(l, 1));
  end function;
begin
  process is
    variable i : integer := 10;
    variable s : small := 40;
    variable u : unsigned(3 downto 0) := "0011";
    variable b : bit_vector(0 to 3);
  begin
    report "less " & boolean'image(bit_vector'("01") < bit_vector'("10")) & " " &
      boolean'image(std.standard."<"(bit_vector'("01"), bit_vector'("10")));
    report "equal " & boolean'image(bit_vector'("01") = bit_vector'("01")) & " " &
      boolean'image(std.standard."="(bit_vector'("01"), bit_vector'("01")));
    b := bit_vector'("0101") and bit_vector'("0011");
    report "and " & bit'image(b(0)) & bit'image(b(1)) & bit'image(b(2)) & bit'image(b(3));
    report "plus " & integer'image(i + 3) & " " & integer'image(std.standard."+"(i, 3));
    report "small " & integer'image(small'pos(work.expanded_ops_pkg."+"(s, 20)));
    report "negate " & integer'image(-i) & " " & integer'image(std.standard."-"(i));
    report "numeric_std " & integer'image(to_integer(ieee.numeric_std."+"(u, 1)));
    wait;
  end process;
end architecture;
