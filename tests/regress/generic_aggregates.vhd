-- Aggregates whose elements are generics of an instance: each
-- instance sees its own generic values (not the generics' defaults) in
-- initial values of variables, signals and constants, also inside record
-- aggregates.
package gagg_pkg is
  type int_vector is array (1 to 2) of integer;
  type mixed is record
    t : time;
    v : int_vector;
  end record;
end;
use work.gagg_pkg.all;
entity gagg_cell is
  generic (k : integer; m : integer := 7);
end;
architecture a of gagg_cell is
  signal s : int_vector := (m, k);
  constant c : int_vector := (k, m + 1);
  constant d : int_vector := (2 => k, 1 => m);
begin
  process
    variable y : int_vector := (k, k);
    variable x : mixed := (k * 1 ns, (k, m));
  begin
    wait for k * 1 ns;
    report "k=" & integer'image(k) & " y=" & integer'image(y(1)) & integer'image(y(2)) & " x=" &
      time'image(x.t) & " " & integer'image(x.v(1)) & integer'image(x.v(2)) & " s=" & integer'image(s(1)) &
      integer'image(s(2)) & " c=" & integer'image(c(1)) & integer'image(c(2)) &
      " d=" & integer'image(d(1)) & integer'image(d(2));
    wait;
  end process;
end;
entity generic_aggregates is end;
architecture a of generic_aggregates is
begin
  u1 : entity work.gagg_cell generic map (k => 3);
  u2 : entity work.gagg_cell generic map (k => 5, m => 9);
end;
