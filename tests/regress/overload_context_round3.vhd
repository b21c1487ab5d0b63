-- Expressions whose type only the context or a later part of the name
-- settles: each entity is one case.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
package round3_names is
  function h(v : std_logic_vector) return string;
  function h(v : unsigned) return string;
end package;
package body round3_names is
  function h(v : std_logic_vector) return string is begin return "slv"; end function;
  function h(v : unsigned) return string is begin return "unsigned"; end function;
end package body;

-- Overloads that differ only in their record result: the element selected
-- after the call picks one.
entity result_field_select is
end entity;
architecture a of result_field_select is
  type r0 is record f0 : integer; end record;
  type r1 is record f1 : integer; end record;
  type r2 is record f0 : integer; f2 : boolean; end record;
  function fun (v : integer) return r0 is begin return (f0 => v); end function;
  function fun (v : integer) return r1 is begin return (f1 => v + 1); end function;
  function two (v : integer) return r1 is begin return (f1 => v); end function;
  function two (v : integer) return r2 is begin return (f0 => v * 2, f2 => v > 0); end function;
begin
  process
    variable i : integer;
  begin
    report "f0=" & integer'image(fun(1).f0) & " f1=" & integer'image(fun(1).f1);
    i := fun(5).f1 + fun(7).f0;
    report "sum=" & integer'image(i);
    report "f2=" & boolean'image(two(3).f2) & " f0=" & integer'image(two(3).f0) & " f1=" & integer'image(two(3).f1);
    wait;
  end process;
end architecture;

-- Literals concatenated before an operand of another array type take that
-- operand's type, in every position of the chain.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.round3_names.all;
entity concatenated_literals_overload is
end entity;
architecture a of concatenated_literals_overload is
  signal u : unsigned(2 downto 0) := "101";
  signal v : std_logic_vector(2 downto 0) := "010";
begin
  process begin
    wait for 1 ns;
    report "one=" & h("1" & u);
    report "two=" & h(x"8" & "000" & u);
    report "three=" & h("1" & x"8" & "000" & u);
    report "slv=" & h(x"8" & "000" & v);
    report "value=" & integer'image(to_integer(x"8" & "000" & u));
    wait;
  end process;
end architecture;

-- A qualified two-dimensional aggregate inside an attribute's parameter
-- and in other nested places.
entity qualified_2d_aggregate_nested is
end entity;
architecture a of qualified_2d_aggregate_nested is
begin
  process
    type bmat is array (1 to 2, 1 to 3) of boolean;
    variable bm : bmat := ((true, false, true), (false, false, true));
    variable b : boolean;
  begin
    report boolean'image(bm = bmat'((true, false, true), (false, false, true)));
    report boolean'image(bm /= bmat'((true, false, true), (false, true, true)));
    b := (bm = bmat'((true, false, true), (false, false, false)));
    report boolean'image(b);
    report "reversed: " & boolean'image(bmat'((true, false, true), (false, false, true)) = bm);
    wait;
  end process;
end architecture;

-- A parenthesised comparison of qualified aggregates as an element of a
-- record aggregate.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
entity parenthesised_compare_element is
end entity;
architecture a of parenthesised_compare_element is
begin
  process
    type color is (red, green, blue);
    type rec_t is record a : integer; b : unsigned(7 downto 0); c : boolean; e : color; ch : character; end record;
    subtype ssgn8 is signed(7 downto 0);
    variable u : unsigned(7 downto 0) := "10010100";
    variable r : rec_t;
    variable w : integer := 2;
  begin
    r := (w, u, (ssgn8'(others => '0') >= signed'("11101111")), green, 'c');
    report integer'image(r.a) & " " & boolean'image(r.c) & " " & color'image(r.e) & " " & r.ch;
    r := (a => 3, b => u, c => (ssgn8'(others => '1') > ssgn8'(others => '0')), e => blue, ch => 'd');
    report integer'image(r.a) & " " & boolean'image(r.c) & " " & color'image(r.e) & " " & r.ch;
    wait;
  end process;
end architecture;
