-- The disconnection time of a guarded signal of an instance read from the
-- instance's generic: each instance disconnects after its own.
library ieee; use ieee.std_logic_1164.all;
entity disconnect_unit is
  generic (D : time);
  port (en : in std_logic; q : out std_logic);
end disconnect_unit;
architecture a of disconnect_unit is
  signal g : std_logic bus;
  signal on_i : std_logic;
  disconnect g : std_logic after D;
begin
  b : block (on_i = '1') begin g <= guarded '1'; end block;
  on_i <= en;
  q <= g;
end a;

library ieee; use ieee.std_logic_1164.all;
entity disconnect_generic is end disconnect_generic;
architecture a of disconnect_generic is
  signal en : std_logic := '0';
  signal q1, q2 : std_logic;
begin
  u1 : entity work.disconnect_unit generic map (D => 1500 ps) port map (en => en, q => q1);
  u2 : entity work.disconnect_unit generic map (D => 3 ns) port map (en => en, q => q2);
  process begin
    wait for 1 ns;
    en <= '1';
    wait for 1 ns;
    en <= '0';
    wait;
  end process;
  process begin
    for i in 1 to 12 loop
      wait for 500 ps;
      report "q1=" & std_logic'image(q1) & " q2=" & std_logic'image(q2);
    end loop;
    wait;
  end process;
end a;
