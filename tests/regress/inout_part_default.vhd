-- Inout ports whose actuals are parts of a resolved signal (an element, a
-- slice): the port's drivers start from its default, not from the initial
-- value of the part, so the part and the port read the default from the
-- start. Flattened (-fn) and in shared bodies (-D1, -D0) too.
library ieee;
use ieee.std_logic_1164.all;
entity ipd_cell is
  port (clk : in std_logic; io : inout std_logic := '1'; iv : inout std_logic_vector(1 downto 0) := "10");
end entity;
architecture rtl of ipd_cell is
begin
  p : process (clk)
  begin
    report "io=" & std_logic'image(io) & " iv=" & std_logic'image(iv(1)) & std_logic'image(iv(0));
    if rising_edge(clk) then
      io <= '0';
      iv <= "01";
    end if;
  end process;
end architecture;
library ieee;
use ieee.std_logic_1164.all;
entity inout_part_default is
end entity;
architecture a of inout_part_default is
  signal clk : std_logic := '0';
  signal t : std_logic_vector(5 downto 0) := (others => '0');
begin
  clk <= '1' after 5 ns, '0' after 10 ns;
  u : entity work.ipd_cell port map (clk => clk, io => t(2), iv => t(5 downto 4));
  m : process (t)
  begin
    report "t=" & std_logic'image(t(5)) & std_logic'image(t(4)) & std_logic'image(t(2));
  end process;
end architecture;
