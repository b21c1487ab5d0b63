-- Type conversions between array types of the same form in port maps: a
-- conversion of the actual of an in port, a conversion of the formal of an
-- out port, and both on an entity instance and a component instance.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

package port_conversion_types is
  type my_vec is array (natural range <>) of bit;
end package;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity conversion_sub is
  port (d : in std_logic_vector(7 downto 0);
        res : out bit_vector(3 downto 0);
        q : out std_logic_vector(7 downto 0));
end conversion_sub;

architecture a of conversion_sub is
begin
  res <= "1010";
  q <= std_logic_vector(unsigned(d) + 1);
end a;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.port_conversion_types.all;

entity port_type_conversions is
end port_type_conversions;

architecture a of port_type_conversions is
  component conversion_sub
    port (d : in std_logic_vector(7 downto 0);
          res : out bit_vector(3 downto 0);
          q : out std_logic_vector(7 downto 0));
  end component;
  for u2 : conversion_sub use entity work.conversion_sub;
  signal u : unsigned(31 downto 0) := to_unsigned(65, 32);
  signal both1, both2 : my_vec(3 downto 0);
  signal q1, q2 : unsigned(7 downto 0);
begin
  u1 : entity work.conversion_sub
    port map (d => std_logic_vector(u(7 downto 0)), my_vec(res) => both1, unsigned(q) => q1);
  u2 : conversion_sub
    port map (std_logic_vector(u(15 downto 8)), my_vec(res) => both2, unsigned(q) => q2);
  process
  begin
    wait for 1 ns;
    report "q1=" & integer'image(to_integer(q1)) & " q2=" & integer'image(to_integer(q2));
    assert both1 = "1010" and both2 = "1010" report "FAILED" severity failure;
    report "both=" & bit'image(both1(3)) & bit'image(both1(0)) & bit'image(both2(3)) & bit'image(both2(0));
    wait;
  end process;
end a;
