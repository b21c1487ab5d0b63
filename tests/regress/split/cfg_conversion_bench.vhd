-- A component instance whose input is a type conversion of a signal of
-- another type of a package (std_logic_vector(s) of an unsigned s).
library ieee; use ieee.std_logic_1164.all; use ieee.numeric_std.all;
entity cfg_conv_tb is end;
architecture bench of cfg_conv_tb is
  component inv_c is
    generic (W : integer := 4);
    port (a : in std_logic_vector(W - 1 downto 0); y : out std_logic_vector(W - 1 downto 0));
  end component;
  signal s : unsigned(1 downto 0) := "10";
  signal y : std_logic_vector(1 downto 0);
begin
  u : inv_c generic map (W => 2) port map (a => std_logic_vector(s), y => y);
  process begin
    wait for 1 ns;
    report "y=" & std_logic'image(y(1)) & std_logic'image(y(0));
    s <= s + 1;
    wait for 1 ns;
    report "y=" & std_logic'image(y(1)) & std_logic'image(y(0));
    wait;
  end process;
end;
