-- Logical operators on arrays whose operand is a function result, a type
-- conversion of one, of a slice or of a concatenation, or a slice of
-- computed bounds, on either side; variable and signal targets.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity logical_operands is
end logical_operands;

architecture rtl of logical_operands is
  function same(v : bit_vector) return bit_vector is
  begin
    return v;
  end same;

  function left_of(v : bit_vector) return integer is
  begin
    return v'left;
  end left_of;

  function img(v : std_logic_vector) return string is
    variable s : string(1 to v'length);
    variable j : integer := 1;
  begin
    for i in v'range loop
      s(j) := std_logic'image(v(i))(2);
      j := j + 1;
    end loop;
    return s;
  end img;

  function img(v : bit_vector) return string is
    variable s : string(1 to v'length);
    variable j : integer := 1;
  begin
    for i in v'range loop
      s(j) := bit'image(v(i))(2);
      j := j + 1;
    end loop;
    return s;
  end img;

  signal sr : std_logic_vector(7 downto 0);
  signal sb : bit_vector(7 downto 0);
begin
  variables : process
    variable x : std_logic_vector(7 downto 0) := "00001100";
    variable y : std_logic_vector(7 downto 0) := "00000011";
    variable r : std_logic_vector(7 downto 0);
    variable r4 : std_logic_vector(3 downto 0);
    variable bx : bit_vector(7 downto 0) := "11001010";
    variable by : bit_vector(7 downto 0) := "01100110";
    variable br : bit_vector(7 downto 0);
    variable b4 : bit_vector(3 downto 0);
    variable b8 : bit_vector(0 to 7) := "00111100";
    variable k : integer := 2;
  begin
    -- Conversions of function results, right and left.
    r := x xor std_logic_vector(resize(unsigned(y(3 downto 0)), 8) sll 1);
    report "xor conv right " & img(r);
    r := x or std_logic_vector(shift_left(unsigned(y), 1));
    report "or shift right " & img(r);
    r := x or std_logic_vector(unsigned(y) + 1);
    report "or sum right " & img(r);
    r := std_logic_vector(unsigned(y) + 1) and x;
    report "and sum left " & img(r);
    r := std_logic_vector(unsigned(y) - 1) nand x;
    report "nand diff left " & img(r);
    r := x nor std_logic_vector(rotate_left(unsigned(y), 3));
    report "nor rotate right " & img(r);
    r := std_logic_vector(unsigned(x) + unsigned(y)) xnor y;
    report "xnor sum left " & img(r);
    -- Conversions of a slice and of a concatenation.
    r := x or std_logic_vector(unsigned(y(3 downto 0) & x(7 downto 4)));
    report "or conv concat " & img(r);
    r4 := std_logic_vector(unsigned(x(5 downto 2))) xor y(3 downto 0);
    report "xor conv slice " & img(r4);
    -- Function results of bit_vector, right and left.
    br := bx and same(by);
    report "and call right " & img(br);
    br := same(by) or bx;
    report "or call left " & img(br);
    br := same(bx) xnor same(by);
    report "xnor calls " & img(br);
    br := to_bitvector(x) nor bx;
    report "nor to_bitvector " & img(br);
    -- Slices of computed bounds, right and left.
    r4 := x(3 downto 0) and y(k + 3 downto k);
    report "and slice right " & img(r4);
    r4 := y(k + 3 downto k) xor x(3 downto 0);
    report "xor slice left " & img(r4);
    b4 := bx(3 downto 0) nand by(k + 3 downto k);
    report "nand slice right " & img(b4);
    b4 := bx(k + 1 downto k - 2) or by(k + 3 downto k);
    report "or slices " & img(b4);
    -- The result has the left operand's bounds.
    report "left of slices " & integer'image(left_of(bx(3 downto 0) or b8(4 to 7)));
    report "left of call right " & integer'image(left_of(bx or same(by)));
    report "left of call left " & integer'image(left_of(same(b8) and bx));
    wait;
  end process;

  signals : process
    variable x : std_logic_vector(7 downto 0) := "10101100";
    variable y : std_logic_vector(7 downto 0) := "00010011";
    variable bx : bit_vector(7 downto 0) := "11001010";
    variable k : integer := 1;
  begin
    sr <= x xor std_logic_vector(resize(unsigned(y(3 downto 0)), 8) sll 1);
    sb <= same(bx) nor bx(k + 6 downto k - 1);
    wait for 1 ns;
    report "signal xor conv " & img(sr);
    report "signal nor call " & img(sb);
    sr <= std_logic_vector(unsigned(y) + 1) or x;
    sb <= bx(k + 6 downto k - 1) xor same(bx(7 downto 0) sll 1);
    wait for 1 ns;
    report "signal or sum " & img(sr);
    report "signal xor slice " & img(sb);
    wait;
  end process;
end rtl;
