-- A register's buffer port on a slice of a larger vector, its default
-- other than the vector's: under shared bodies the body's assignments reach
-- the slice through the instance's own driver of the vector.
library ieee;
use ieee.std_logic_1164.all;
entity buffer_slice_reg is
  port (clk : in std_logic; d : in std_logic_vector(0 downto 0);
        qn : buffer std_logic_vector(0 downto 0) := (others => '1'));
end entity;
architecture rtl of buffer_slice_reg is
begin
  p: process (clk)
  begin
    if rising_edge(clk) then
      qn <= not d;
    end if;
  end process;
end architecture;
library ieee;
use ieee.std_logic_1164.all;
entity shared_buffer_slice is end entity;
architecture bench of shared_buffer_slice is
  signal clk : std_logic := '0';
  signal d : std_logic_vector(0 downto 0) := "0";
  signal qn : std_logic_vector(1 downto 0) := (others => '0');
begin
  u3: entity work.buffer_slice_reg port map (clk => clk, d => d, qn => qn(0 downto 0));
  stim: process
  begin
    wait for 1 ns;
    clk <= '1';
    wait for 1 ns;
    report "qn=" & std_logic'image(qn(1)) & std_logic'image(qn(0));
    wait;
  end process;
end architecture;
