-- Maps whose actuals are names rather than declared objects: an attribute
-- name and a conversion of one as generic actuals, an individual
-- association of an array generic, and a binding's positional port map
-- naming the component's ports in an architecture whose entity has ports
-- of the same names.
package association_types is
  type pair is record
    a, b : integer;
  end record;
  type pairs is array (1 to 2) of pair;
end association_types;

use work.association_types.all;
entity named_leaf is
  generic (lo : integer; hi : real; pv : pairs);
  port (pi : in bit; po : out bit);
end named_leaf;

architecture a of named_leaf is
begin
  po <= not pi;
  process
  begin
    report "lo " & integer'image(lo) & " hi " & real'image(hi) & " pv " &
      integer'image(pv(1).a) & " " & integer'image(pv(1).b) & " " & integer'image(pv(2).a) & " " &
      integer'image(pv(2).b);
    wait;
  end process;
end a;

use work.association_types.all;
entity association_names is
  port (pi : in bit := '1'; po : out bit);
end association_names;

architecture top of association_names is
  subtype word16 is bit_vector(15 downto 0);
  constant reg : word16 := x"1234";
  component leaf
    generic (lo : integer; hi : real; pv : pairs);
    port (pi : in bit; po : out bit);
  end component;
  for u1 : leaf use entity work.named_leaf(a) port map (pi, po);
  signal x, y : bit;
begin
  u1 : leaf
    generic map (reg'low, real(reg'high), pv(2) => (3, 4), pv(1) => (1, 2))
    port map (pi => x, po => y);
  x <= '1' after 5 ns;
  process (y)
  begin
    report "y " & bit'image(y);
  end process;
end top;
