-- A record resolved as a whole (a TIME and an array) declared in an
-- instance and driven by two of its statements: each instance resolves its
-- own drivers, from the signal's initial value, also when the instances
-- share one body (-D1).
package rrs_pkg is
  type int_vector is array (1 to 2) of integer;
  type mixed is record
    t : time;
    v : int_vector;
  end record;
  type mixed_vector is array (natural range <>) of mixed;
  function merge(v : mixed_vector) return mixed;
  subtype rmixed is merge mixed;
end;
package body rrs_pkg is
  function merge(v : mixed_vector) return mixed is
    variable r : mixed := (0 ns, (100, 200));
  begin
    for i in v'range loop
      r.t := r.t + v(i).t;
      r.v(1) := r.v(1) + v(i).v(1);
      r.v(2) := r.v(2) + v(i).v(2);
    end loop;
    return r;
  end;
end;
use work.rrs_pkg.all;
entity cellr is
  generic (k : integer);
end;
architecture a of cellr is
  signal s : rmixed := (1 ns, (1, 2));
begin
  s <= (k * 1 ns, (k, k)) after 1 ns;
  s <= (2 ns, (10, 20)) after 2 ns;
  process begin
    wait for k * 1 ns;
    report integer'image(k) & ": " & time'image(s.t) & " " & integer'image(s.v(1)) & " " & integer'image(s.v(2));
    wait;
  end process;
end;
entity record_resolution_shared is end;
architecture a of record_resolution_shared is
begin
  u1 : entity work.cellr generic map (k => 3);
  u2 : entity work.cellr generic map (k => 5);
end;
