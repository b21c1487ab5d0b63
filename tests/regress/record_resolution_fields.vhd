-- Records resolved as a whole whose fields are not all plain scalars: a
-- TIME, an array, a nested record; and an array of such records resolved
-- as a whole. Each is driven by two processes and by no process at first.
package rrf_pkg is
  type pair is record
    lo : integer;
    hi : integer;
  end record;
  type int_vector is array (1 to 3) of integer;
  type mixed is record
    t : time;
    v : int_vector;
    p : pair;
    b : bit;
  end record;
  type mixed_vector is array (natural range <>) of mixed;
  function merge(v : mixed_vector) return mixed;
  subtype rmixed is merge mixed;
  type mixed_pair is array (0 to 1) of mixed;
  type mixed_pair_vector is array (natural range <>) of mixed_pair;
  function merge_pairs(v : mixed_pair_vector) return mixed_pair;
  subtype rmixed_pair is merge_pairs mixed_pair;
  function image(m : mixed) return string;
end;
package body rrf_pkg is
  -- Sums every number, keeps the largest time, ors the bits; the sum starts
  -- from a mark so that the number of calls shows.
  function merge(v : mixed_vector) return mixed is
    variable r : mixed := (0 ns, (100, 200, 300), (1000, 2000), '0');
  begin
    for i in v'range loop
      if v(i).t > r.t then r.t := v(i).t; end if;
      for k in r.v'range loop r.v(k) := r.v(k) + v(i).v(k); end loop;
      r.p.lo := r.p.lo + v(i).p.lo;
      r.p.hi := r.p.hi + v(i).p.hi;
      r.b := r.b or v(i).b;
    end loop;
    return r;
  end;
  function merge_pairs(v : mixed_pair_vector) return mixed_pair is
    variable r : mixed_pair;
    variable one : mixed_vector(v'range);
  begin
    for e in r'range loop
      for i in v'range loop one(i) := v(i)(e); end loop;
      r(e) := merge(one);
    end loop;
    return r;
  end;
  function image(m : mixed) return string is
  begin
    return time'image(m.t) & " (" & integer'image(m.v(1)) & "," & integer'image(m.v(2)) & "," &
      integer'image(m.v(3)) & ") (" & integer'image(m.p.lo) & "," & integer'image(m.p.hi) & ") " &
      bit'image(m.b);
  end;
end;
use work.rrf_pkg.all;
entity record_resolution_fields is end;
architecture a of record_resolution_fields is
  signal s : rmixed := (1 ns, (1, 2, 3), (4, 5), '0');
  signal q : rmixed_pair := (others => (2 ns, (0, 0, 0), (0, 0), '0'));
begin
  s <= (5 ns, (10, 20, 30), (40, 50), '0') after 1 ns;
  s <= (3 ns, (1, 1, 1), (7, 7), '1') after 2 ns;
  q <= ((7 ns, (1, 2, 3), (4, 5), '1'), (4 ns, (6, 7, 8), (9, 10), '0')) after 1 ns;
  q <= (others => (9 ns, (1, 1, 1), (1, 1), '0')) after 2 ns;
  process begin
    wait for 500 ps;
    for step in 0 to 2 loop
      report "s = " & image(s);
      report "q = " & image(q(0)) & " / " & image(q(1));
      wait for 1 ns;
    end loop;
    wait;
  end process;
  process (s) begin
    report "s changes at " & time'image(now) & ", s.t'event = " & boolean'image(s.t'event) &
      ", s.b'event = " & boolean'image(s.b'event);
  end process;
end;
