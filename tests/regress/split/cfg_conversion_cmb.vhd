-- An inverter whose vector ports are sized by its generic.
library ieee; use ieee.std_logic_1164.all;
entity cfg_conv_inv is
  generic (W : integer := 4);
  port (a : in std_logic_vector(W - 1 downto 0); y : out std_logic_vector(W - 1 downto 0));
end entity cfg_conv_inv;
architecture rtl of cfg_conv_inv is
begin
  y <= not a;
end architecture rtl;
