-- Overloads that differ only in their record result type: the elements
-- selected after the call, two and three levels down, pick the overload
-- whose record has them; in an architecture and in a package.
package nested_field_p is
  type r1 is record a : integer; end record;
  type r2 is record b : integer; end record;
  type r3 is record a : r1; end record;
  type r4 is record a : r2; end record;
  type r5 is record a : r3; end record;
  type r6 is record a : r4; end record;
  function g(v : integer) return r5;
  function g(v : integer) return r6;
end package;
package body nested_field_p is
  function g(v : integer) return r5 is begin return (a => (a => (a => v * 10))); end function;
  function g(v : integer) return r6 is begin return (a => (a => (b => v * 100))); end function;
end package body;

use work.nested_field_p.all;
entity overload_result_nested_field is
end entity;
architecture a of overload_result_nested_field is
  function f(v : integer) return r3 is begin return (a => (a => v)); end function;
  function f(v : integer) return r4 is begin return (a => (b => v + 1)); end function;
begin
  process begin
    report "f(1).a.b=" & integer'image(f(1).a.b) & " f(1).a.a=" & integer'image(f(1).a.a);
    report "g(2).a.a.a=" & integer'image(g(2).a.a.a) & " g(2).a.a.b=" & integer'image(g(2).a.a.b);
    wait;
  end process;
end architecture;
