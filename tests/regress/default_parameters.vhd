-- Inputs left out of a call take their defaults, also where the formal is
-- an unconstrained array: the default then brings its own bounds.
package defaults is
  function echo (v : string := "STRING") return string;
  function width (v : bit_vector := "1010") return integer;
  function fixed (v : bit_vector(0 to 3) := "0110") return bit_vector;
  procedure show (tag : string; v : string := "none");
end defaults;

package body defaults is
  function echo (v : string := "STRING") return string is
  begin
    return v;
  end;

  function width (v : bit_vector := "1010") return integer is
  begin
    return v'length;
  end;

  function fixed (v : bit_vector(0 to 3) := "0110") return bit_vector is
  begin
    return v;
  end;

  procedure show (tag : string; v : string := "none") is
  begin
    report tag & ": " & v & " (" & integer'image(v'left) & " to " & integer'image(v'right) & ")";
  end;
end defaults;

use work.defaults.all;
entity default_parameters is
  port (ss : inout string(1 to 6));
end default_parameters;

architecture test of default_parameters is
begin
  process
    variable x : string(1 to 6);
    variable b : bit_vector(0 to 3);
  begin
    x := echo;
    report "echo: " & x;
    report "echo(abcdef): " & echo("abcdef");
    report "width: " & integer'image(width) & ", width(11): " & integer'image(width("11"));
    b := fixed;
    report "fixed: " & bit'image(b(0)) & bit'image(b(1)) & bit'image(b(2)) & bit'image(b(3));
    show("default");
    show("given", "xyz");
    ss <= echo;
    wait for 1 ns;
    report "port: " & ss;
    wait;
  end process;
end test;
