-- A unit whose ports are sized by a generic, bound by a configuration
-- declaration to instances that associate its input part by part.
library ieee;
use ieee.std_logic_1164.all;
entity config_decl_parts_unit is
  generic (TAG : string := "u"; W : integer);
  port (d : in std_logic_vector(W - 1 downto 0);
        q : out std_logic_vector(W - 1 downto 0));
end entity;

architecture rtl of config_decl_parts_unit is
begin
  q <= not d;
end architecture;
