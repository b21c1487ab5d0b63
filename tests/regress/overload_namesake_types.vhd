-- Two packages declare a type of one name with subprograms over it; both
-- are used. A call picks the subprogram over the actual's own type: for an
-- operator result, a call result and an operator called by name, for
-- procedures, and for results told apart by the target's type.
package namesake_p1 is
  type uv is array (natural range <>) of character;
  function f(x : uv) return integer;
  function "+"(a, b : uv) return uv;
  function g(a : uv) return uv;
  function h(n : integer) return uv;
  procedure show(x : uv);
end package;
package body namesake_p1 is
  function f(x : uv) return integer is begin return 1; end function;
  function "+"(a, b : uv) return uv is begin return a; end function;
  function g(a : uv) return uv is begin return a; end function;
  function h(n : integer) return uv is begin return (1 to n => 'p'); end function;
  procedure show(x : uv) is begin report "show p1 " & string(x); end procedure;
end package body;

package namesake_p2 is
  type uv is array (natural range <>) of bit;
  function f(x : uv) return integer;
  function "+"(a, b : uv) return uv;
  function g(a : uv) return uv;
  function h(n : integer) return uv;
  procedure show(x : uv);
end package;
package body namesake_p2 is
  function f(x : uv) return integer is begin return 2; end function;
  function "+"(a, b : uv) return uv is begin return a; end function;
  function g(a : uv) return uv is begin return a; end function;
  function h(n : integer) return uv is begin return (1 to n => '1'); end function;
  procedure show(x : uv) is begin report "show p2 " & integer'image(x'length); end procedure;
end package body;

use work.namesake_p1.all;
use work.namesake_p2.all;
entity overload_namesake_types is
end entity;

architecture a of overload_namesake_types is
  subtype cv is work.namesake_p1.uv;
  subtype bv is work.namesake_p2.uv;
  signal sa : cv(1 to 2) := "st";
  signal sf : integer;
begin
  -- a concurrent statement resolves its call the same way
  sf <= f(sa + sa);
  process
    variable a, b : cv(1 to 2) := "ab";
    variable c, d : bv(1 to 3) := "101";
    variable e : cv(1 to 3);
    variable k : bv(1 to 3);
  begin
    report "p1: " & integer'image(f(a)) & " " & integer'image(f(a + b)) & " " & integer'image(f(g(a))) & " " &
           integer'image(f("+"(a, b))) & " " & integer'image(f(g(a + b)));
    report "p2: " & integer'image(f(c)) & " " & integer'image(f(c + d)) & " " & integer'image(f(g(c))) & " " &
           integer'image(f("+"(c, d))) & " " & integer'image(f(g(c + d)));
    show(a + b);
    show(c + d);
    e := h(3);
    k := h(3);
    report "results " & string(e) & " " & integer'image(f(k));
    wait for 1 ns;
    report "concurrent " & integer'image(sf);
    wait;
  end process;
end architecture;
