-- Operators declared on integer and floating types of the design take
-- operands of their own type only: with such overloads visible (from a
-- package or declared here), operators on INTEGER and REAL operands stay
-- the predefined ones, and each type's operands choose its own overload.
package overload_integer_types_pkg is
  type count is range 0 to 1000;
  type ratio is range 0.0 to 10.0;
  function "+" (a, b : count) return count;
  function "-" (a, b : count) return count;
  function "*" (a, b : count) return count;
  function "<" (a, b : count) return boolean;
  function "*" (a, b : ratio) return ratio;
end package;

package body overload_integer_types_pkg is
  function "+" (a, b : count) return count is
  begin
    report "count +";
    return 7;
  end function;
  function "-" (a, b : count) return count is
  begin
    report "count -";
    return 7;
  end function;
  function "*" (a, b : count) return count is
  begin
    report "count *";
    return 7;
  end function;
  function "<" (a, b : count) return boolean is
  begin
    report "count <";
    return true;
  end function;
  function "*" (a, b : ratio) return ratio is
  begin
    report "ratio *";
    return 1.0;
  end function;
end package body;

use work.overload_integer_types_pkg.all;
entity overload_integer_types is
end entity;

architecture a of overload_integer_types is
  type level is range -100 to 100;
  function "+" (a, b : level) return level is
  begin
    report "level +";
    return 1;
  end function;
  function "mod" (a, b : level) return level is
  begin
    report "level mod";
    return 2;
  end function;
begin
  process
    variable i : integer := 10;
    variable m : count := 5;
    variable o : level := 3;
    variable r : real := 1.5;
    variable q : ratio := 2.0;
    subtype small is integer range 0 to 100;
    variable s : small := 4;
  begin
    i := i + 3;
    report "i + 3 = " & integer'image(i);
    i := 3 + i;
    report "3 + i = " & integer'image(i);
    i := i - 2;
    report "i - 2 = " & integer'image(i);
    i := i * 2;
    report "i * 2 = " & integer'image(i);
    i := i mod 5;
    report "i mod 5 = " & integer'image(i);
    report "i < 2 = " & boolean'image(i < 2);
    s := s + i;
    report "s + i = " & integer'image(s);
    r := r * 2.0;
    report "r * 2.0 = " & integer'image(integer(r));
    m := m + 3;
    report "m + 3 = " & count'image(m);
    m := m - m;
    report "m - m = " & count'image(m);
    report "m < 3 = " & boolean'image(m < 3);
    o := o + 3;
    report "o + 3 = " & level'image(o);
    o := o mod 3;
    report "o mod 3 = " & level'image(o);
    q := q * 3.0;
    report "q * 3.0 = " & integer'image(integer(q));
    i := i + level'pos(o);
    report "i + level'pos(o) = " & integer'image(i);
    wait;
  end process;
end architecture;
