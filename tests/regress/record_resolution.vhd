-- A record type resolved as a whole: the drivers' record values are
-- resolved by one call, and each field takes its part of the result.
package rec_pkg is
  type pair is record
    a : integer;
    c : boolean;
    b : integer;
  end record;
  type pair_vector is array (natural range <>) of pair;
  function sum(v : pair_vector) return pair;
  subtype rpair is sum pair;
end;
package body rec_pkg is
  function sum(v : pair_vector) return pair is
    variable r : pair := (100, false, 200);
  begin
    for i in v'range loop
      r.a := r.a + v(i).a;
      r.b := r.b + v(i).b;
      r.c := r.c or v(i).c;
    end loop;
    return r;
  end;
end;
use work.rec_pkg.all;
entity record_resolution is end;
architecture a of record_resolution is
  signal s : rpair := (1, false, 2);
begin
  s <= (10, false, 20) after 1 ns;
  s <= (3, true, 4) after 2 ns;
  process begin
    report "s = " & integer'image(s.a) & " " & boolean'image(s.c) & " " & integer'image(s.b);
    wait for 1 ns;
    report "s = " & integer'image(s.a) & " " & boolean'image(s.c) & " " & integer'image(s.b);
    wait for 1 ns;
    report "s = " & integer'image(s.a) & " " & boolean'image(s.c) & " " & integer'image(s.b);
    wait;
  end process;
end;
