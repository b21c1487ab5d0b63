-- Aliases with index ranges of their own over objects whose bounds are
-- known only at run time (unconstrained parameters): elements, slices and
-- the whole alias are read and written with the alias's bounds. IEEE
-- numeric_std's std_match indexes its match table through such aliases.
library ieee; use ieee.std_logic_1164.all; use ieee.numeric_std.all;
entity alias_bounds is end;
architecture a of alias_bounds is
  function img(inp : std_logic_vector) return string is
    variable s : string(1 to inp'length);
    alias a : std_logic_vector(1 to inp'length) is inp;
  begin
    for i in a'range loop
      s(i) := character'value(std_ulogic'image(a(i)));
    end loop;
    return s;
  end;
  function parts(r : string) return string is
    alias rv : string(1 to r'length) is r;
    alias down : string(r'length downto 1) is r;
  begin
    return rv(2) & rv(2 to 3) & down(1) & " " & integer'image(rv'left) & " " & rv;
  end;
  procedure mark(s : inout string) is
    alias sv : string(1 to s'length) is s;
  begin
    sv(1) := '*';
    sv(sv'right - 1 to sv'right) := "!!";
  end;
  signal b : signed(4 downto 0) := "01000";
begin
  process
    variable v : string(10 to 15) := "abcdef";
  begin
    report "img = " & img(x"04");
    report "parts = " & parts(v);
    mark(v);
    report "marked = " & v;
    wait for 1 ns;
    report "std_match signed " & boolean'image(std_match(b, "0-000")) & " " & boolean'image(std_match(b, "1-000"));
    report "std_match unsigned " & boolean'image(std_match(unsigned'("01000"), "0-0-0"));
    report "std_match vector " & boolean'image(std_match(std_logic_vector'("0110"), "-11-"));
    wait;
  end process;
end;
