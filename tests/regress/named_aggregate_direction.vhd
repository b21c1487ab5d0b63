-- Named aggregates of unconstrained array types whose choices are ranges
-- run in the direction of the type's index subtype, not of the choice:
-- constants, generics and parameters, for an ascending and a descending
-- index subtype.
package nad_pkg is
  subtype down_index is integer range 15 downto 0;
  type down_vector is array (down_index range <>) of bit;
end package;
use work.nad_pkg.all;
entity nad_leaf is
  generic (vec : bit_vector; dv : down_vector);
end entity;
architecture a of nad_leaf is
begin
  process begin
    report "generic vec " & integer'image(vec'left) & " " & integer'image(vec'right) & " " & boolean'image(vec'ascending) &
      "; dv " & integer'image(dv'left) & " " & integer'image(dv'right) & " " & boolean'image(dv'ascending);
    wait;
  end process;
end architecture;
use work.nad_pkg.all;
entity named_aggregate_direction is end entity;
architecture a of named_aggregate_direction is
  constant c : bit_vector := (5 downto 2 => '1');
  constant d : down_vector := (1 to 3 => '1');
  constant e : bit_vector := (7 downto 6 => '0', 5 downto 4 => '1');
  function describe(v : bit_vector) return string is
  begin
    return integer'image(v'left) & " " & integer'image(v'right) & " " & boolean'image(v'ascending);
  end function;
begin
  u : entity work.nad_leaf generic map (vec => (3 downto 1 => '1'), dv => (2 to 4 => '0'));
  process begin
    wait for 1 ns;
    report "constant c " & describe(c) & "; d " & integer'image(d'left) & " " & integer'image(d'right) &
      " " & boolean'image(d'ascending) & "; e " & describe(e) & " " & bit'image(e(e'left)) & bit'image(e(e'right));
    report "parameter " & describe((9 downto 8 => '1'));
    wait;
  end process;
end architecture;
