-- Elements of a package's constant array as port actuals: indexed by a
-- generate parameter, by a literal, by an expression over the parameter,
-- through a direct entity instance and component instances bound by default.
library ieee;
use ieee.std_logic_1164.all;
package cea_pkg is
  type arr is array (0 to 3) of std_logic_vector(7 downto 0);
  constant tab : arr := (x"01", x"02", x"04", x"08");
end;
library ieee;
use ieee.std_logic_1164.all;
entity cea_sub is
  port (k : in std_logic_vector(7 downto 0); o : out std_logic_vector(7 downto 0));
end;
architecture a of cea_sub is
begin
  o <= k;
end;
library ieee;
use ieee.std_logic_1164.all;
use work.cea_pkg.all;
entity constant_element_actuals is end;
architecture a of constant_element_actuals is
  component cea_sub port (k : in std_logic_vector(7 downto 0); o : out std_logic_vector(7 downto 0)); end component;
  signal o, p : arr;
  signal l : std_logic_vector(7 downto 0);
begin
  g : for i in 0 to 3 generate
    u : entity work.cea_sub port map (k => tab(i), o => o(i));
    v : cea_sub port map (k => tab((i + 1) mod 4), o => p(i));
  end generate;
  w : cea_sub port map (tab(2), l);
  process
  begin
    wait for 1 ns;
    for i in 0 to 3 loop
      report "o(" & integer'image(i) & ") " & std_logic'image(o(i)(i)) & " " &
             std_logic'image(p(i)((i + 1) mod 4)) & " " & std_logic'image(p(i)(i));
    end loop;
    report "l=" & std_logic'image(l(2)) & std_logic'image(l(0));
    wait;
  end process;
end;
