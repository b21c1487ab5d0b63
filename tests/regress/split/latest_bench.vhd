-- Instances of a component and of an entity without an architecture name:
-- each takes the most recently analysed architecture of the entity
use work.all;

entity latest_bench is
end entity latest_bench;

architecture bench of latest_bench is
  component latest_leaf is
    port (y : out integer);
  end component;
  signal y, z : integer;
begin
  u : latest_leaf port map (y => y);
  v : entity work.latest_leaf port map (y => z);
  process
  begin
    wait for 1 ns;
    report "component: " & integer'image(y) & ", entity: " & integer'image(z);
    wait;
  end process;
end architecture bench;
