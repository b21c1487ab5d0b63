-- Buffer ports whose width reads a generic, associated with whole signals
-- without initial values and not driven by their unit: the actual and the
-- port read the port's default from the start (also in shared bodies,
-- -D1, where the port's size is not known without the instance).
library ieee;
use ieee.std_logic_1164.all;
entity ubw_cell is
  generic (W : integer := 4);
  port (clk : in std_logic;
        qn : buffer std_logic_vector(W - 1 downto 0) := (others => '1');
        qb : buffer std_logic := '1');
end entity;
architecture rtl of ubw_cell is
begin
  p : process (clk)
  begin
    report "qn=" & std_logic'image(qn(W - 1)) & std_logic'image(qn(0)) & " qb=" & std_logic'image(qb);
  end process;
end architecture;
library ieee;
use ieee.std_logic_1164.all;
entity undriven_buffer_width is
end entity;
architecture a of undriven_buffer_width is
  signal clk : std_logic := '0';
  signal qn8 : std_logic_vector(7 downto 0);
  signal qn3 : std_logic_vector(2 downto 0);
  signal qb : std_logic;
begin
  clk <= '1' after 5 ns;
  u8 : entity work.ubw_cell generic map (W => 8) port map (clk => clk, qn => qn8, qb => qb);
  u3 : entity work.ubw_cell generic map (W => 3) port map (clk => clk, qn => qn3);
  m : process (qn8, qn3, qb)
  begin
    report "qn8=" & std_logic'image(qn8(7)) & std_logic'image(qn8(0)) & " qn3=" & std_logic'image(qn3(2)) &
           " qb=" & std_logic'image(qb);
  end process;
end architecture;
