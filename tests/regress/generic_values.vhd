-- Generic values through instances whose interfaces the elaborator leaves
-- in place: a block's record generic left at its default (an aggregate
-- with no static value), component generics whose defaults are deferred
-- constants completed by the package body (and ports whose defaults are
-- those generics), and string generics mapped with values shorter and
-- longer than their default (which gave their length to the value).
package generic_values_pkg is
  type triple is array (1 to 3) of integer;
  constant deferred_bit : bit;
  constant deferred_int : integer;
  constant deferred_triple : triple;
  component holder
    generic (cb : bit := deferred_bit; ci : integer := deferred_int; ct : triple := deferred_triple);
    port (pt : inout triple := ct; pi : inout integer := ci);
  end component;
end generic_values_pkg;

package body generic_values_pkg is
  constant deferred_bit : bit := '1';
  constant deferred_int : integer := 113;
  constant deferred_triple : triple := (4, 5, 6);
end generic_values_pkg;

use work.generic_values_pkg.all;
entity generic_values_holder is
  generic (gb : bit; gi : integer; gt : triple);
  port (pt : inout triple; pi : inout integer);
end generic_values_holder;

architecture a of generic_values_holder is
begin
  process begin
    wait for 1 ns;
    report "holder: gb=" & bit'image(gb) & " gi=" & integer'image(gi) & " gt(3)=" & integer'image(gt(3)) &
           " pt(2)=" & integer'image(pt(2)) & " pi=" & integer'image(pi);
    wait;
  end process;
end a;

entity generic_values_named is generic (name : string := "none"); end generic_values_named;
architecture a of generic_values_named is
begin
  process begin
    report "named: [" & name & "]";
    wait;
  end process;
end a;

use work.generic_values_pkg.all;
entity generic_values is end generic_values;
architecture a of generic_values is
  type c_r is record i : integer; r : real; b : bit; end record;
  for u1 : holder use entity work.generic_values_holder(a) generic map (cb, ci, ct) port map (pt, pi);
begin
  blk : block
    generic (r : c_r := (10, 3.5, '1'));
  begin
    process begin
      report "block: r.i=" & integer'image(r.i) & " r.b=" & bit'image(r.b) &
             " r.r>3.0=" & boolean'image(r.r > 3.0);
      wait;
    end process;
  end block;
  u1 : holder;
  n1 : entity work.generic_values_named generic map (name => "abc");
  n2 : entity work.generic_values_named generic map ("xy");
  n3 : entity work.generic_values_named;
  n4 : entity work.generic_values_named generic map (name => ":generic_values:n4");
end a;
