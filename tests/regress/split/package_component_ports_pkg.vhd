-- Components declared in a package whose port subtypes read the
-- components' generics (two components declaring a generic of one name).
library ieee; use ieee.std_logic_1164.all; use ieee.numeric_std.all;
package pcp_pkg is
  component pcp_count is
    generic (W : integer := 4);
    port (d : in bit_vector(W - 1 downto 0); q : out unsigned(W - 1 downto 0));
  end component;
  component pcp_bus is
    generic (N : integer := 1; W : integer := 2);
    port (io : out std_logic_vector(W * N - 1 downto 0); last : out integer range 0 to W * N);
  end component;
end package;
