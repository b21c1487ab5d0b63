-- A function whose result subtype has static bounds gives them to every
-- call, whatever the bounds of the value its return statement names.
package fcr_pkg is
  subtype nibble is bit_vector(3 downto 0);
  function pk_rev(x : integer) return nibble;
end package;
package body fcr_pkg is
  function pk_rev(x : integer) return nibble is
    variable r : bit_vector(0 to 3) := "0001";
  begin
    if x > 0 then
      return "1000";
    end if;
    return r;
  end function;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.fcr_pkg.all;
entity function_constrained_results is
end entity;
architecture a of function_constrained_results is
  subtype bv8_t is bit_vector(7 downto 0);
  subtype up4 is bit_vector(1 to 4);
  type word_pair is array (0 to 1) of bv8_t;
  function fn(x : integer) return bv8_t is
    variable r : bit_vector(0 to 7) := "00000001";
  begin
    return r;
  end function;
  function fs(x : integer) return bv8_t is
  begin
    return (not bit_vector'("10101111")) srl x;
  end function;
  function fu(x : integer) return up4 is
    variable r : bit_vector(7 downto 4) := "1100";
  begin
    if x = 0 then
      return r;
    end if;
    return "0011";
  end function;
  function fp(x : integer) return word_pair is
    variable r : word_pair := (others => (others => '0'));
  begin
    r(1)(0) := '1';
    return r;
  end function;
  -- Results computed by calls that return values with bounds of their own.
  subtype uns8_t is unsigned(7 downto 0);
  function inc(a0 : uns8_t) return uns8_t is
  begin
    return a0 + 1;
  end function;
  function twice(a0 : uns8_t) return uns8_t is
  begin
    return (a0(6 downto 0) & unsigned'("0")) + (a0 - 3);
  end function;
  procedure show(name : string; a : in bit_vector) is
  begin
    report name & " " & integer'image(a'left) & " " & integer'image(a'right) & " "
      & bit'image(a(a'left)) & bit'image(a(a'right));
  end procedure;
  signal s : bv8_t;
begin
  process
    variable v : bit_vector(0 to 7);
    variable n : nibble;
  begin
    show("fn", fn(0));
    show("fs", fs(6));
    show("fu0", fu(0));
    show("fu1", fu(1));
    show("pk0", pk_rev(0));
    show("pk1", pk_rev(1));
    show("fp1", fp(0)(1));
    report "elements " & bit'image(fn(0)(0)) & bit'image(fs(6)(0)) & bit'image(fu(0)(1))
      & bit'image(pk_rev(0)(0)) & bit'image(fp(0)(1)(0));
    report "slices " & bit'image(fn(0)(1 downto 0)(0)) & bit'image(pk_rev(0)(3 downto 2)(3));
    report "calls " & integer'image(to_integer(inc(to_unsigned(20, 8))))
      & " " & integer'image(to_integer(twice(to_unsigned(20, 8))))
      & " " & std_logic'image(inc(x"07")(0)) & std_logic'image(twice(x"07")(7));
    v := fn(0);
    n := pk_rev(0);
    report "copies " & bit'image(v(7)) & bit'image(n(0));
    s <= fn(2);
    wait for 1 ns;
    show("signal", s);
    wait;
  end process;
end architecture;
