-- Signals and ports of composite subtypes resolved by user functions: an
-- anonymous array subtype, a named one, an anonymous record subtype, with
-- one driver and with two, read in a process and through ports of such
-- subtypes.
package composite_resolved_pkg is
  type bv4_array is array (natural range <>) of bit_vector(3 downto 0);
  function or_all (s : bv4_array) return bit_vector;
end package;
package body composite_resolved_pkg is
  function or_all (s : bv4_array) return bit_vector is
    variable r : bit_vector(3 downto 0) := "0000";
  begin
    for i in s'range loop
      r := r or s(i);
    end loop;
    return r;
  end function;
end package body;

use work.composite_resolved_pkg.all;
entity composite_resolved_leaf is
  port (p : in or_all bit_vector(3 downto 0); q : out or_all bit_vector(3 downto 0));
end entity;
architecture a of composite_resolved_leaf is
begin
  q <= not p;
end architecture;

use work.composite_resolved_pkg.all;
entity composite_resolved_signals is
end entity;
architecture a of composite_resolved_signals is
  type bv_array is array (natural range <>) of bit_vector(1 downto 0);
  function first_of (s : bv_array) return bit_vector is
  begin
    return s(s'low);
  end function;
  subtype or_bv4 is or_all bit_vector(3 downto 0);
  type pair is record
    n : natural;
    b : bit;
  end record;
  type pair_array is array (natural range <>) of pair;
  function sum_pairs (s : pair_array) return pair is
    variable r : pair := (0, '0');
  begin
    for i in s'range loop
      r.n := r.n + s(i).n;
      r.b := r.b xor s(i).b;
    end loop;
    return r;
  end function;
  signal x : first_of bit_vector(1 downto 0);
  signal y : or_all bit_vector(3 downto 0);
  signal z : or_bv4;
  signal r : sum_pairs pair;
  signal w : or_all bit_vector(3 downto 0);
  signal v : or_bv4;
begin
  x <= "10";
  y <= "1000";
  y <= "0001" after 2 ns;
  z <= "0100";
  r <= (3, '1');
  r <= (4, '1') after 1 ns;
  w <= "0101";
  v <= "0000";
  u : entity work.composite_resolved_leaf port map (p => y, q => v);
  process begin
    wait for 3 ns;
    report "x=" & bit'image(x(1)) & bit'image(x(0));
    report "y=" & bit'image(y(3)) & bit'image(y(2)) & bit'image(y(1)) & bit'image(y(0));
    report "z=" & bit'image(z(3)) & bit'image(z(2)) & bit'image(z(1)) & bit'image(z(0));
    report "r=" & integer'image(r.n) & " " & bit'image(r.b);
    report "v=" & bit'image(v(3)) & bit'image(v(2)) & bit'image(v(1)) & bit'image(v(0));
    report "w=" & bit'image(w(3)) & bit'image(w(2)) & bit'image(w(1)) & bit'image(w(0));
    wait;
  end process;
end architecture;
