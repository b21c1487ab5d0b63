-- Overloads declared in a package for std_logic_vector and for unsigned,
-- called with a concatenation whose left operand is a literal: the other
-- operand gives the concatenation, and so the call, its type.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

package overload_concat_pkg is
  function h(v : std_logic_vector) return string;
  function h(v : unsigned) return string;
end overload_concat_pkg;

package body overload_concat_pkg is
  function h(v : std_logic_vector) return string is
  begin
    return "slv" & integer'image(v'length);
  end h;
  function h(v : unsigned) return string is
  begin
    return "unsigned" & integer'image(to_integer(v));
  end h;
end overload_concat_pkg;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.overload_concat_pkg.all;

entity package_overload_concat is
end package_overload_concat;

architecture a of package_overload_concat is
  signal u : unsigned(2 downto 0) := "101";
  signal s : std_logic_vector(2 downto 0) := "011";
begin
  process
  begin
    wait for 1 ns;
    report h(x"8" & u) & " " & h("1" & u) & " " & h(b"01" & s) & " " & h(u & "1") & " " & h('1' & u);
    wait;
  end process;
end a;
