-- Unconstrained generics given aggregates as actuals: positional, named
-- with a range, named element by element, and ranges read from the
-- parameter of an enclosing for-generate; each instance sees the bounds and
-- values of its own actual, through entity and component instances.
package gaac_pkg is
  type int_vector is array (natural range <>) of integer;
end package;
use work.gaac_pkg.all;
entity gaac_leaf is
  generic (vec : bit_vector; nums : int_vector; tag : integer);
end entity;
architecture a of gaac_leaf is
  signal s : bit_vector(vec'range) := vec;
begin
  process
    variable sum : integer := 0;
  begin
    wait for tag * 1 ns;
    for k in nums'range loop
      sum := sum + nums(k);
    end loop;
    report integer'image(tag) & ": vec " & integer'image(vec'left) & " to " & integer'image(vec'right) &
      " first " & bit'image(s(s'left)) & " last " & bit'image(vec(vec'right)) &
      "; nums " & integer'image(nums'left) & " to " & integer'image(nums'right) & " sum " & integer'image(sum);
    wait;
  end process;
end architecture;
use work.gaac_pkg.all;
entity generic_aggregate_actuals is
end entity;
architecture a of generic_aggregate_actuals is
  component gaac_leaf is
    generic (vec : bit_vector; nums : int_vector; tag : integer);
  end component;
begin
  p : entity work.gaac_leaf generic map (vec => ('1', '0', '0'), nums => (4, 5, 6), tag => 1);
  n : entity work.gaac_leaf generic map (vec => (2 to 5 => '1'), nums => (1 to 2 => 7), tag => 2);
  e : entity work.gaac_leaf generic map (vec => (3 => '0', 4 => '1'), nums => (2 => 10, 0 => 1, 1 => 100), tag => 3);
  c : gaac_leaf generic map (vec => (0 to 1 => '0'), nums => (8, 9), tag => 4);
  g : for i in 1 to 2 generate
    u : entity work.gaac_leaf generic map (vec => (0 to i => '1'), nums => (i to 2 * i => i), tag => 10 + i);
    v : gaac_leaf generic map (vec => (i + 1 downto 1 => '0'), nums => (1 => i, 2 => 2 * i), tag => 20 + i);
  end generate;
end architecture;
