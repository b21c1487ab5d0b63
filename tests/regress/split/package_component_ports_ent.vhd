-- The entities of the components of package_component_ports_pkg.vhd.
library ieee; use ieee.std_logic_1164.all; use ieee.numeric_std.all;
entity pcp_count is
  generic (W : integer := 4);
  port (d : in bit_vector(W - 1 downto 0); q : out unsigned(W - 1 downto 0));
end entity;
architecture a of pcp_count is
begin
  q <= unsigned(to_stdlogicvector(d)) + 1;
end architecture;
library ieee; use ieee.std_logic_1164.all;
entity pcp_bus is
  generic (N : integer := 1; W : integer := 2);
  port (io : out std_logic_vector(W * N - 1 downto 0); last : out integer range 0 to W * N);
end entity;
architecture a of pcp_bus is
begin
  io <= (0 => '0', others => 'Z');
  last <= io'length;
end architecture;
