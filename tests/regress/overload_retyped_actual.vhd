-- A call whose actual is a call of a function overloaded only on its
-- result type: the interpretation of the inner call whose result fits a
-- parameter decides, whatever the order of the declarations, for operator
-- and named inner calls, procedures, named associations and concurrent
-- signal assignments.
package retyped_p is
  type s is array (natural range <>) of bit;
  type u is array (natural range <>) of bit;
  type v is array (natural range <>) of bit;
  function "abs"(l : s) return s;
  function "abs"(l : s) return v;
  function pick(l : s) return v;
  function pick(l : s) return s;
  function conv(a : u) return u;
  function conv(a : s) return u;
  function late(a : s) return u;
  function late(a : u) return u;
  procedure put(a : u; b : integer);
  procedure put(a : s; b : integer);
end;
package body retyped_p is
  function "abs"(l : s) return s is begin return l; end;
  function "abs"(l : s) return v is begin return v(l); end;
  function pick(l : s) return v is begin return v(l); end;
  function pick(l : s) return s is begin return l; end;
  function conv(a : s) return u is begin return u(a(2 downto 0)); end;
  function conv(a : u) return u is begin return "111"; end;
  function late(a : s) return u is begin return u(a(3 downto 1)); end;
  function late(a : u) return u is begin return "000"; end;
  procedure put(a : u; b : integer) is begin report "put u " & integer'image(b); end;
  procedure put(a : s; b : integer) is begin report "put s " & integer'image(b); end;
end;

use work.retyped_p.all;
entity overload_retyped_actual is end;
architecture a of overload_retyped_actual is
  signal x : s(3 downto 0) := "1010";
  signal y : u(2 downto 0);
  function img(b : u) return string is
    variable r : string(1 to b'length);
  begin
    for i in b'range loop
      r(b'length - (i - b'low)) := bit'image(b(i))(2);
    end loop;
    return r;
  end;
begin
  y <= conv(abs(x));
  process
  begin
    wait for 1 ns;
    report "y=" & img(y) & " named " & img(conv(pick(x))) & " " & img(late(abs(x))) & " " & img(conv(a => abs(x)));
    put(abs(x), 1);
    put(b => 2, a => pick(x));
    wait;
  end process;
end;
