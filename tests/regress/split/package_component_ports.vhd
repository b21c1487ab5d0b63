-- Instances of components of a package of another design file whose port
-- subtypes read the components' generics: given by the generic map, left
-- at their defaults, and in a generate.
library ieee; use ieee.std_logic_1164.all; use ieee.numeric_std.all;
use work.pcp_pkg.all;
entity package_component_ports is
end entity;
architecture a of package_component_ports is
  signal d8 : bit_vector(7 downto 0) := x"41";
  signal q8 : unsigned(7 downto 0);
  signal q4 : unsigned(3 downto 0);
  signal b : std_logic_vector(5 downto 0) := (others => 'H');
  signal last : integer;
  type counts is array (1 to 2) of unsigned(2 downto 0);
  signal qs : counts;
begin
  u8 : pcp_count generic map (W => 8) port map (d => d8, q => q8);
  u4 : pcp_count port map (d => d8(3 downto 0), q => q4);
  ub : pcp_bus generic map (N => 2, W => 3) port map (io => b, last => last);
  g : for i in 1 to 2 generate
    ug : pcp_count generic map (W => 3) port map (d => d8(i + 2 downto i), q => qs(i));
  end generate;
  process begin
    wait for 1 ns;
    report "q8=" & integer'image(to_integer(q8)) & " q4=" & integer'image(to_integer(q4)) & " b0=" & std_logic'image(b(0)) & " b5=" & std_logic'image(b(5)) & " last=" & integer'image(last) & " qs=" & integer'image(to_integer(qs(1))) & integer'image(to_integer(qs(2)));
    wait;
  end process;
end architecture;
