-- The type of a concatenation of an element and an array is the array's
-- type, also when the array is a call result (not u, a function) or a
-- parameter; a literal beside an operand of another enumeration type takes
-- that type. Both choose between overloads on UNSIGNED and SIGNED, and on
-- bit_vector and std_logic_vector.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity concat_operand_types is
end concat_operand_types;

architecture a of concat_operand_types is
  function img(v : bit_vector) return string is
    variable r : string(1 to v'length);
    variable k : integer := 1;
  begin
    for i in v'range loop
      r(k) := bit'image(v(i))(2);
      k := k + 1;
    end loop;
    return r;
  end;
  function img(v : std_logic_vector) return string is
  begin
    return "slv";
  end;
  function kind(x : unsigned) return string is
  begin
    return "unsigned " & integer'image(to_integer(x));
  end;
  function kind(x : signed) return string is
  begin
    return "signed " & integer'image(to_integer(x));
  end;
  function twice(x : unsigned) return unsigned is
  begin
    return x(x'left - 1 downto 0) & '0';
  end;
  function with_bit(x : unsigned) return string is
  begin
    -- a parameter of an unconstrained type beside an element
    return kind('1' & x) & ", " & kind(x & '0');
  end;
  signal su : unsigned(2 downto 0);
  signal ss : unsigned(3 downto 0) := "0101";
begin
  process
    variable v : integer;
    variable u : unsigned(0 downto 0) := "1";
    variable u2 : unsigned(1 downto 0) := "10";
    variable w : unsigned(2 downto 0);
    variable bv : bit_vector(3 downto 0) := "0110";
    variable sl : std_logic := '1';
  begin
    v := to_integer(std_logic'('1') & (not u));
    report "q=" & integer'image(v);
    v := to_integer('1' & (not u));
    report "a=" & integer'image(v);
    v := to_integer((not u) & '1');
    report "a2=" & integer'image(v);
    v := to_integer((sl or '0') & (u2 & u));
    report "b=" & integer'image(v);
    v := to_integer('1' & twice(u2));
    report "c=" & integer'image(v);
    w := ('0' & (not u2)) + 1;
    report "d=" & integer'image(to_integer(w));
    report "e=" & kind('1' & (not u2));
    report "f=" & kind(twice(u2) & '1');
    report "g=" & with_bit(u2);
    su <= '1' & (not u2);
    report "h=" & integer'image(to_integer(ss(2 downto 0) & '1'));
    report "i=" & img((not ('0' or bv(2))) & bv);
    report "j=" & img(('0' or bv(2)) & bv);
    report "k=" & img((bv(1) and '1') & bv(3 downto 1));
    report "l=" & img(('1' xor bv(0)) & "01");
    report "n=" & img('1' & bv(v mod 2 + 2 downto v mod 2));
    report "o=" & img(('0' & bit_vector'("01")) xnor bv(2 downto 0));
    -- logical operators on literals alone, then the other operand
    report "p=" & img((('1' or '0') nand '0') & bv);
    report "r=" & img((not ('0' and '1')) & (bv(3) & bit_vector'("01")));
    report "t=" & img(('1' xor '1' xor '0') & bv(2 downto 0));
    report "u=" & img(('1' and '0') & std_logic_vector'("10"));
    wait for 1 ns;
    report "m=" & integer'image(to_integer(su)) & " " & kind(su);
    wait;
  end process;
end a;
