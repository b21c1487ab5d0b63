-- Initial values read from generics in instances of one entity: a signal
-- of a resolved subtype driven by two concurrent assignments starts from
-- the resolution of its drivers' initial values (the generic's value, not
-- INTEGER'LEFT, which would overflow the sum), an unresolved signal and a
-- process variable from expressions of the generic; one instance maps the
-- generic, one leaves it at its default.
package shared_generic_initials_pkg is
  type int_vec is array (natural range <>) of integer;
  function sum (v : int_vec) return integer;
  subtype rint is sum integer;
end shared_generic_initials_pkg;

package body shared_generic_initials_pkg is
  function sum (v : int_vec) return integer is
    variable t : integer := 0;
  begin
    for i in v'range loop t := t + v(i); end loop;
    return t;
  end sum;
end shared_generic_initials_pkg;

use work.shared_generic_initials_pkg.all;
entity shared_generic_initials_unit is generic (k : integer := 3); end shared_generic_initials_unit;
architecture a of shared_generic_initials_unit is
  signal s : rint := k;
  signal u : integer := k * 2;
begin
  s <= k + 1 after 2 ns;
  s <= 1 after 3 ns;
  u <= u + 1 after 1 ns;
  process
    variable v : integer := k - 1;
  begin
    wait for k * 1 ps;
    report "k=" & integer'image(k) & " s=" & integer'image(s) & " u=" & integer'image(u) & " v=" & integer'image(v);
    wait for 5 ns;
    report "k=" & integer'image(k) & " s=" & integer'image(s) & " u=" & integer'image(u);
    wait;
  end process;
end a;

entity shared_generic_initials is end shared_generic_initials;
architecture a of shared_generic_initials is
begin
  u1 : entity work.shared_generic_initials_unit generic map (k => 10);
  u2 : entity work.shared_generic_initials_unit;
end a;
