-- Whole-value assignments to out and inout parameters of unconstrained
-- array types reach every kind of actual: a whole variable, a slice, an
-- element of an array of vectors, a record field; the value from a
-- literal, a function result or another parameter.
library ieee;
use ieee.std_logic_1164.all;

package unconstrained_out_pkg is
  procedure set_slv(v : out std_logic_vector; x : in std_logic_vector);
  procedure invert_bits(v : inout bit_vector);
  procedure set_text(s : out string);
end package;

package body unconstrained_out_pkg is
  procedure set_slv(v : out std_logic_vector; x : in std_logic_vector) is
  begin
    v := x;
  end;

  procedure invert_bits(v : inout bit_vector) is
  begin
    v := not v;
  end;

  procedure set_text(s : out string) is
  begin
    s := "xy";
  end;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use work.unconstrained_out_pkg.all;

entity unconstrained_out_params is
end entity;

architecture a of unconstrained_out_params is
  type bv_array is array (0 to 1) of bit_vector(3 downto 0);
  type pair is record
    tag : integer;
    bits : bit_vector(3 downto 0);
    slv : std_logic_vector(7 downto 0);
  end record;

  function reversed(b : bit_vector) return bit_vector is
    variable r : bit_vector(b'range);
  begin
    for i in b'range loop
      r(i) := b(b'left + b'right - i);
    end loop;
    return r;
  end;

  procedure set_literal(v : out bit_vector) is
  begin
    v := "1010";
  end;

  procedure set_reversed(v : inout bit_vector) is
  begin
    v := reversed(v);
  end;

  procedure add_one(acc : inout bit_vector; carry : out bit) is
    variable c : bit := '1';
  begin
    for i in acc'reverse_range loop
      acc(i) := acc(i) xor c;
      c := c and not acc(i);
    end loop;
    carry := c;
  end;

  procedure set_slv_literal(v : out std_logic_vector) is
  begin
    v := "01ZX";
  end;

  procedure copy_through(v : out bit_vector; x : in bit_vector) is
  begin
    set_literal(v);
    v := x;
  end;

  function image(b : bit_vector) return string is
    variable s : string(1 to b'length);
    variable k : integer := 1;
  begin
    for i in b'range loop
      s(k) := bit'image(b(i))(2);
      k := k + 1;
    end loop;
    return s;
  end;

  function image(b : std_logic_vector) return string is
    variable s : string(1 to b'length);
    variable k : integer := 1;
  begin
    for i in b'range loop
      s(k) := std_logic'image(b(i))(2);
      k := k + 1;
    end loop;
    return s;
  end;
begin
  process
    variable b : bit_vector(3 downto 0) := "0000";
    variable acc : bit_vector(7 downto 0) := "00000000";
    variable arr : bv_array := (others => "0000");
    variable rec : pair := (0, "0000", "00000000");
    variable slv : std_logic_vector(3 downto 0) := "0000";
    variable text : string(1 to 4) := "abcd";
    variable carry : bit;
  begin
    set_literal(b);
    report "whole literal: " & image(b);
    set_literal(acc(3 downto 0));
    report "slice literal: " & image(acc);
    set_literal(arr(1));
    report "element literal: " & image(arr(0)) & " " & image(arr(1));
    set_literal(rec.bits);
    report "field literal: " & image(rec.bits);

    b := "0011";
    set_reversed(b);
    report "whole function: " & image(b);
    acc := "00010011";
    set_reversed(acc(7 downto 4));
    report "slice function: " & image(acc);
    arr(0) := "0001";
    set_reversed(arr(0));
    report "element function: " & image(arr(0));
    rec.bits := "0111";
    set_reversed(rec.bits);
    report "field function: " & image(rec.bits);

    acc := "00001111";
    add_one(acc(3 downto 0), carry);
    report "inout slice: " & image(acc) & " carry " & bit'image(carry);
    copy_through(acc(7 downto 4), "0110");
    report "from parameter: " & image(acc);
    copy_through(b, acc(7 downto 4));
    report "from slice: " & image(b);

    invert_bits(b);
    report "package inout whole: " & image(b);
    invert_bits(acc(5 downto 2));
    report "package inout slice: " & image(acc);
    invert_bits(arr(1));
    report "package inout element: " & image(arr(1));
    invert_bits(rec.bits);
    report "package inout field: " & image(rec.bits);

    set_slv(slv, "1100");
    report "slv whole: " & image(slv);
    set_slv(rec.slv(7 downto 4), "1HL0");
    report "slv field slice: " & image(rec.slv);
    set_slv_literal(rec.slv(3 downto 0));
    report "slv literal: " & image(rec.slv);
    set_slv(slv, slv(1 downto 0) & "01");
    report "slv concatenation: " & image(slv);

    set_text(text(2 to 3));
    report "string slice: " & text;
    wait;
  end process;
end architecture;
