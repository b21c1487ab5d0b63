-- The same with the entity in a file analysed after this one: a component instance whose entity (the component's name, the same
-- library) is analysed after the architecture that instantiates it, as a
-- project's analysis order may have it: the instance is bound by default
-- when the design is elaborated. y='0'.
library ieee;
use ieee.std_logic_1164.all;
entity after_user_top is end;
architecture a of after_user_top is
  component inv
    port (a : in std_logic; y : out std_logic);
  end component;
  signal a, y : std_logic := '0';
begin
  u : inv port map (a => a, y => y);
  process
  begin
    a <= '1';
    wait for 1 ns;
    report "y=" & std_logic'image(y);
    wait;
  end process;
end;
