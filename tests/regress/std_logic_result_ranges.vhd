-- The vector results of the std_logic_1164 logical operators and strength
-- conversions have the index range their package body gives them: 1 to N
-- (and, or, nand, nor, xor, xnor, not, to_x01, to_x01z, to_ux01), N-1
-- downto 0 (to_stdlogicvector, to_stdulogicvector), whatever the
-- argument's range, as seen by an unconstrained formal or constant.
library ieee;
use ieee.std_logic_1164.all;

entity std_logic_result_ranges is
end;

architecture rtl of std_logic_result_ranges is
  function rng(v : std_logic_vector) return string is
    variable s : string(1 to v'length);
    variable k : integer := 1;
  begin
    for i in v'range loop
      s(k) := std_logic'image(v(i))(2);
      k := k + 1;
    end loop;
    return integer'image(v'left) & " " & integer'image(v'right) & " " & boolean'image(v'ascending) & " " & s;
  end;

  function rng(v : std_ulogic_vector) return string is
  begin
    return "u " & integer'image(v'left) & " " & integer'image(v'right) & " " & boolean'image(v'ascending);
  end;

  function rngb(v : bit_vector) return string is
  begin
    return "b " & integer'image(v'left) & " " & integer'image(v'right) & " " & boolean'image(v'ascending);
  end;

  function f(x, y : std_logic_vector) return std_logic_vector is
  begin
    return x and y;
  end;

  function g(x : bit_vector) return std_logic_vector is
  begin
    return to_stdlogicvector(x);
  end;

  procedure p(x, y : std_logic_vector; variable o : inout std_logic_vector) is
  begin
    report "procedure or " & rng(x or y);
    report "procedure not " & rng(not x);
    o := x xor y;
    report "procedure out " & rng(o);
  end;

  signal ss : std_logic_vector(5 downto 2) := "1010";
  signal sb : bit_vector(3 to 6) := "1100";
  signal s : std_logic_vector(5 downto 2);
  signal s2 : std_logic_vector(1 to 4);
begin
  process
    variable a : std_logic_vector(7 downto 4) := "10X1";
    variable b : std_logic_vector(2 to 5) := "0110";
    variable ua : std_ulogic_vector(7 downto 4) := "10X1";
    variable bv : bit_vector(9 downto 6) := "1011";
    variable bt : bit_vector(2 to 5) := "1011";
    variable o : std_logic_vector(8 downto 5);
    variable k : integer := 1;
    constant c : std_logic_vector := a and b;
    constant d : std_logic_vector := to_stdlogicvector(bv);
  begin
    report "and " & rng(a and b);
    report "or " & rng(b or a);
    report "nand " & rng(a nand b);
    report "nor " & rng(a nor b);
    report "xor " & rng(a xor b);
    report "xnor " & rng(a xnor b);
    report "not " & rng(not a);
    report "not to " & rng(not b);
    report "uand " & rng(ua and ua);
    report "unot " & rng(not ua);
    report "nested " & rng((a and b) or (not a));
    report "slice " & rng(a(6 downto 5) and b(3 to 4));
    report "dyn " & rng(a(k+5 downto k+4) xor b(k+2 to k+3));
    report "sig " & rng(ss and a);
    report "tslv bv " & rng(to_stdlogicvector(bv));
    report "tslv bt " & rng(to_stdlogicvector(bt));
    report "tsulv bt " & rng(to_stdulogicvector(bt));
    report "tslv ua " & rng(to_stdlogicvector(ua));
    report "tsulv a " & rng(to_stdulogicvector(a));
    report "tslv sig " & rng(to_stdlogicvector(sb));
    report "tslv slice " & rng(to_stdlogicvector(bt(3 to 4)));
    report "x01 a " & rng(to_x01(a));
    report "x01 ua " & rng(to_x01(ua));
    report "x01z a " & rng(to_x01z(a));
    report "ux01 a " & rng(to_ux01(a));
    report "x01 bv " & rng(std_logic_vector'(to_x01(bv)));
    report "ux01 bt " & rng(std_logic_vector'(to_ux01(bt)));
    report "x01z bv " & rng(std_logic_vector'(to_x01z(bv)));
    report "tobv " & rngb(to_bitvector(a and b));
    report "tobv2 " & rngb(to_bitvector(b));
    report "constants " & rng(c) & " " & rng(d);
    report "function results " & rng(f(a, b)) & " " & rng(g(bv));
    p(a, b, o);
    report "actual " & rng(o);
    o := a nor b;
    report "assigned " & rng(o);
    s <= a and b;
    s2 <= to_stdlogicvector(sb);
    wait for 1 ns;
    report "signals " & rng(s) & " " & rng(s2);
    wait;
  end process;
end;
