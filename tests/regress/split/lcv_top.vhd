-- Instances of a component whose entity (lcv_inv.vhd) is analysed after
-- this file: port actuals that are type conversions, on the actual side
-- and on the formal side, bound by default when the design is elaborated.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
entity lcv_top is
end entity lcv_top;
architecture a of lcv_top is
  component lcv_inv
    generic (W : integer := 4);
    port (a : in std_logic_vector(W - 1 downto 0); y : out std_logic_vector(W - 1 downto 0);
          n : in integer := 0);
  end component;
  signal a : unsigned(3 downto 0) := "0011";
  signal y : std_logic_vector(3 downto 0);
  signal yu : unsigned(5 downto 0);
  signal b : std_logic_vector(5 downto 0) := "000111";
  signal r : real := 2.0;
begin
  u1 : lcv_inv port map (a => std_logic_vector(a), y => y, n => integer(r));
  u2 : lcv_inv generic map (W => 6) port map (a => b, unsigned(y) => yu);
  process
  begin
    wait for 1 ns;
    report "y=" & integer'image(to_integer(unsigned(y))) & " yu=" & integer'image(to_integer(yu));
    a <= "0101";
    b <= "110000";
    r <= 5.0;
    wait for 1 ns;
    report "y=" & integer'image(to_integer(unsigned(y))) & " yu=" & integer'image(to_integer(yu));
    wait;
  end process;
end architecture a;
