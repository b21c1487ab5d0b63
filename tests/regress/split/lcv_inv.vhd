library ieee;
use ieee.std_logic_1164.all;
entity lcv_inv is
  generic (W : integer := 4);
  port (a : in std_logic_vector(W - 1 downto 0); y : out std_logic_vector(W - 1 downto 0);
        n : in integer := 0);
end entity lcv_inv;
architecture a of lcv_inv is
begin
  y <= not a;
  process (n)
  begin
    report "n=" & integer'image(n);
  end process;
end architecture a;
