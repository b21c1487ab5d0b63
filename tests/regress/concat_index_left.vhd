-- The bounds of concatenations: the result runs from the left bound of
-- the index subtype of the array type in its direction, whatever the
-- operands' own bounds (0 up for BIT_VECTOR and STD_LOGIC_VECTOR, whose
-- index is NATURAL; 1 up for STRING), folded or computed at run time.
library ieee;
use ieee.std_logic_1164.all;
entity concat_index_left is end;
architecture a of concat_index_left is
  type iarr is array (integer range <>) of bit;
  subtype small is integer range 5 downto -5;
  type darr is array (small range <>) of bit;
  constant c : bit_vector := "01" & "10";
  constant s : string := "ab" & "cd";
  constant sl : std_logic_vector := "01" & "1Z";
  constant cd : darr := "10" & '1';
  signal sa : bit_vector(3 downto 0) := "1010";
  function bounds(x : bit_vector) return string is
  begin
    return integer'image(x'left) & " " & integer'image(x'right) & " " & boolean'image(x'ascending);
  end;
  function bounds(x : std_logic_vector) return string is
  begin
    return integer'image(x'left) & " " & integer'image(x'right) & " " & boolean'image(x'ascending);
  end;
  function bounds(x : string) return string is
  begin
    return integer'image(x'left) & " " & integer'image(x'right) & " " & boolean'image(x'ascending);
  end;
  function bounds(x : iarr) return string is
  begin
    return integer'image(x'left) & " " & integer'image(x'right) & " " & boolean'image(x'ascending);
  end;
  function bounds(x : darr) return string is
  begin
    return integer'image(x'left) & " " & integer'image(x'right) & " " & boolean'image(x'ascending);
  end;
  function first(x : bit_vector) return bit is
  begin
    return x(0);
  end;
begin
  process
    variable a : bit_vector(3 downto 0) := "1100";
    variable b : bit_vector(1 to 2) := "01";
    variable n : bit_vector(1 to 0);
    variable v : bit_vector(5 downto 0) := a & b;
    variable st : string(5 to 7) := "xyz";
    variable sv : std_logic_vector(7 downto 4) := "01XZ";
    variable ia : iarr(3 to 4) := "10";
    variable da : darr(2 downto 1) := "10";
    variable k : integer;
    constant rc : bit_vector := a & b;
  begin
    report "constant " & bounds(c) & " " & integer'image(c'length);
    report "string constant " & bounds(s);
    report "std_logic constant " & bounds(sl);
    report "downto index constant " & bounds(cd);
    k := 0;
    for i in c'range loop k := k * 10 + i; end loop;
    report "range loop " & integer'image(k);
    report "run-time constant " & integer'image(rc'left) & " " & integer'image(rc'right) & " " & bit'image(rc(0)) & bit'image(rc(5));
    report "variable " & bit'image(v(5)) & bit'image(v(0));
    report "array & array " & bounds(a & b) & " " & bounds(b & a);
    report "null & array " & bounds(n & a);
    report "array & null " & bounds(a & n);
    report "element & element " & bounds(bit_vector'('1' & '0'));
    report "element & array " & bounds('1' & a);
    report "array & element " & bounds(a & '1');
    report "signal & array " & bounds(sa & a);
    report "std_logic " & bounds(sv & '1') & " " & bounds(sv & sv);
    report "string " & bounds(st & "q") & " " & bounds("q" & st) & " " & bounds(st & st);
    report "integer index " & bounds(ia & ia);
    report "downto index " & bounds(da & '1');
    report "element 0 " & bit'image(first(a & b)) & bit'image(first(b & a));
    wait;
  end process;
end;
