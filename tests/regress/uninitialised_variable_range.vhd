-- Variables of subprograms whose bounds come from parameters start with
-- the default value of each element (not with an earlier call's or the
-- argument's value): bit, std_logic, integer, character, time, boolean and
-- record elements.
library ieee;
use ieee.std_logic_1164.all;
entity uninitialised_variable_range is end;
architecture a of uninitialised_variable_range is
  type int_vec is array (natural range <>) of integer;
  function f (a : bit_vector) return bit_vector is
    variable r : bit_vector(a'range);
  begin
    return r;
  end function;
  function g (a : std_logic_vector) return std_logic_vector is
    variable r : std_logic_vector(a'length - 1 downto 0);
  begin
    return r;
  end function;
  function h (a : int_vec) return int_vec is
    variable r : int_vec(a'range);
  begin
    return r;
  end function;
  function k (a : string) return string is
    variable r : string(1 to a'length);
  begin
    return r;
  end function;
  type time_vec is array (integer range <>) of time;
  type bool_vec is array (natural range <>) of boolean;
  type rec is record i : integer; c : character; end record;
  type rec_vec is array (natural range <>) of rec;
  function t (n : natural) return time_vec is
    variable r : time_vec(0 to n);
  begin
    return r;
  end function;
  function b (n : natural) return bool_vec is
    variable r : bool_vec(n downto 0);
  begin
    return r;
  end function;
  function rr (n : natural) return rec_vec is
    variable r : rec_vec(1 to n);
  begin
    return r;
  end function;
  procedure p (a : bit_vector; n : out integer) is
    variable r : bit_vector(a'range);
    variable c : integer := 0;
  begin
    for i in r'range loop
      if r(i) = '1' then c := c + 1; end if;
    end loop;
    n := c;
  end procedure;
  function img(v : std_logic_vector) return string is
    variable s : string(1 to v'length);
    variable j : integer := 1;
  begin
    for i in v'range loop s(j) := std_logic'image(v(i))(2); j := j + 1; end loop;
    return s;
  end;
begin
  process
    variable v : bit_vector(3 downto 0);
    variable w : std_logic_vector(3 downto 0);
    variable x : int_vec(0 to 2);
    variable n : integer;
  begin
    v := f("1111");
    report "v=" & bit'image(v(3)) & bit'image(v(2)) & bit'image(v(1)) & bit'image(v(0));
    w := g("1010");
    report "w=" & img(w);
    x := h((7, 8, 9));
    report "x=" & integer'image(x(0)) & integer'image(x(1)) & integer'image(x(2));
    report "k=" & integer'image(character'pos(k("abc")(1))) & integer'image(character'pos(k("abc")(3)));
    report "t=" & time'image(t(3)(2)) & " b=" & boolean'image(b(4)(0)) & " r=" & integer'image(rr(2)(1).i) & character'image(rr(2)(1).c);
    p("1111", n);
    report "n=" & integer'image(n);
    v := f("1111");
    report "v=" & bit'image(v(3)) & bit'image(v(2)) & bit'image(v(1)) & bit'image(v(0));
    wait;
  end process;
end architecture;
