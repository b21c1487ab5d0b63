-- Assignments whose value is a part of the target's own array (overlapping
-- slices, in both directions, of `to` and `downto` arrays): the whole value
-- is read before any element is written.
package overlap_pkg is
  procedure shift_up(variable x : inout bit_vector);
  shared variable sv : bit_vector(0 to 5);
end;

package body overlap_pkg is
  procedure shift_up(variable x : inout bit_vector) is
    variable loc : bit_vector(0 to 5) := "110100";
  begin
    x(x'left + 1 to x'right) := x(x'left to x'right - 1);
    loc(1 to 5) := loc(0 to 4);
    x(x'left to x'left + 1) := loc(0 to 1);
  end;
end;

library ieee;
use ieee.std_logic_1164.all;
use work.overlap_pkg.all;

entity overlap_slices is
end;

architecture rtl of overlap_slices is
  type mem is array (0 to 3) of std_logic_vector(3 downto 0);
  type rec is record
    a, b : integer;
    v : bit_vector(0 to 5);
  end record;
  subtype b3 is bit_vector(2 downto 0);
  shared variable av : bit_vector(5 downto 0) := "110100";
  signal s : bit_vector(7 downto 0) := "10110010";
  signal st : bit_vector(0 to 7) := "10110010";
  signal sl : std_logic_vector(7 downto 0) := "10110010";

  function img(v : bit_vector) return string is
    variable t : string(1 to v'length);
    variable k : integer := 1;
  begin
    for i in v'range loop
      t(k) := character'val(bit'pos(v(i)) + 48);
      k := k + 1;
    end loop;
    return t;
  end;

  function img(v : std_logic_vector) return string is
  begin
    return img(to_bitvector(v));
  end;

  procedure shift_down(variable p : inout std_logic_vector) is
  begin
    p(p'left - 1 downto p'right) := p(p'left downto p'right + 1);
  end;
begin
  process
    variable u : bit_vector(7 downto 0) := "10110010";
    variable w : bit_vector(0 to 7) := "10110010";
    variable q : std_logic_vector(7 downto 0) := "10110010";
    variable x : string(1 to 6) := "abcdef";
    variable m : mem := ("0001", "0010", "0100", "1000");
    variable r : rec := (1, 2, "110100");
    variable k : integer := 2;
    alias al : bit_vector(3 downto 0) is u(3 downto 0);
    alias ar : bit_vector(0 to 3) is u(4 downto 1);
    procedure lower3 is
    begin
      u(2 downto 0) := u(3 downto 1);
    end;
  begin
    u(2 downto 0) := u(3 downto 1);
    report "downto down " & img(u);
    u := "10110010";
    u(3 downto 1) := u(2 downto 0);
    report "downto up " & img(u);
    w(1 to 4) := w(0 to 3);
    report "to up " & img(w);
    w := "10110010";
    w(0 to 3) := w(1 to 4);
    report "to down " & img(w);
    x(2 to 6) := x(1 to 5);
    report "string up " & x;
    x := "abcdef";
    x(k - 1 to k + 2) := x(k to k + 3);
    report "string computed down " & x;
    x := "abcdef";
    x(k to k + 3) := x(k - 1 to k + 2);
    report "string computed up " & x;
    q(k downto 0) := q(k + 1 downto 1);
    report "slv computed " & img(q);
    q := "10110010";
    shift_down(q);
    report "inout parameter " & img(q);
    m(1 to 3) := m(0 to 2);
    report "array of arrays up " & img(m(1)) & " " & img(m(2)) & " " & img(m(3));
    m := ("0001", "0010", "0100", "1000");
    m(0 to 2) := m(1 to 3);
    report "array of arrays down " & img(m(0)) & " " & img(m(1)) & " " & img(m(2));
    m(2)(2 downto 0) := m(2)(3 downto 1);
    report "element slice " & img(m(2));
    r.v(1 to 5) := r.v(0 to 4);
    report "record field " & img(r.v);
    u := "10110010";
    u(2 downto 0) := b3'(u(3 downto 1));
    report "qualified " & img(u);
    u := "10110010";
    u(2 downto 0) := bit_vector(u(3 downto 1));
    report "conversion " & img(u);
    u := "10110010";
    u(2 downto 0) := al(3 downto 1);
    report "alias value " & img(u);
    u := "10110010";
    al := ar;
    report "alias both " & img(u);
    u := "10110010";
    lower3;
    report "enclosing variable " & img(u);
    sv := "110100";
    shift_up(sv);
    report "package procedure " & img(sv);
    av(2 downto 0) := av(3 downto 1);
    report "shared variable " & img(av);
    u := "10110010";
    u(1 downto 0) := (u(0), u(1));
    report "aggregate swap " & img(u);
    u := "10110010";
    u(6 downto 0) := u(7 downto 1) xor u(6 downto 0);
    report "xor " & img(u);
    s(7 downto 1) <= s(6 downto 0);
    st(1 to 7) <= st(0 to 6) after 1 ns;
    sl(2 downto 0) <= sl(3 downto 1);
    wait for 2 ns;
    report "signals " & img(s) & " " & img(st) & " " & img(sl);
    wait;
  end process;
end;
