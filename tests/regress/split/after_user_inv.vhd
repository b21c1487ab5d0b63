-- The entity of the component that after_user_top.vhd instantiates.
library ieee;
use ieee.std_logic_1164.all;
entity inv is
  port (a : in std_logic; y : out std_logic);
end;
architecture a of inv is
begin
  y <= not a;
end;
