-- Resolved ports left open stay signals of their instance: their drivers
-- start from the port's default (its type's left value without one), and
-- the port's initial value is the resolution of those drivers.
package plus_pkg is
  type int_vector is array (natural range <>) of integer;
  function plus1(v : int_vector) return integer;
  subtype rint is plus1 integer;
end;
package body plus_pkg is
  function plus1(v : int_vector) return integer is
    variable sum : integer := 1;
  begin
    for i in v'range loop sum := sum + v(i); end loop;
    return sum;
  end;
end;
use work.plus_pkg.all;
entity drv is
  port (p : inout rint := 6; q : out rint := 4; r : out rint);
end;
architecture a of drv is
begin
  process begin
    report "p = " & integer'image(p) & " q = " & integer'image(q'driving_value) &
           " r = " & integer'image(r'driving_value);
    p <= 10 after 1 ns;
    q <= 20 after 1 ns;
    r <= 30 after 1 ns;
    wait for 2 ns;
    report "p = " & integer'image(p) & " q = " & integer'image(q'driving_value) &
           " r = " & integer'image(r'driving_value);
    wait;
  end process;
  q <= 3;
  p <= 2;
end;
entity open_resolved_port is end;
architecture a of open_resolved_port is
begin
  u : entity work.drv port map (p => open, q => open, r => open);
end;
