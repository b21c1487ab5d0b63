-- Under shared bodies (-D1) an instance that associates a port part by part
-- is placed as a block of its own, while the other instances of its entity
-- share the architecture's body: the block takes copies, so the shared body
-- keeps its declarations wherever the instances lie (here in blocks).
library ieee;
use ieee.std_logic_1164.all;
entity sbp_reg is
  generic (W : integer := 2; TAG : string := "x");
  port (clk : in std_logic; d : in std_logic_vector(W - 1 downto 0); en : in std_logic := '1';
        q : out std_logic_vector(W - 1 downto 0) := (others => '0'));
end entity sbp_reg;
architecture rtl of sbp_reg is
begin
  p : process (clk)
  begin
    if rising_edge(clk) then
      if en = '1' then
        q <= d;
      end if;
      report TAG & " d=" & std_logic'image(d(1)) & std_logic'image(d(0)) & " en=" & std_logic'image(en);
    end if;
  end process;
end architecture rtl;

library ieee;
use ieee.std_logic_1164.all;
entity shared_block_part_ports is
end entity shared_block_part_ports;
architecture bench of shared_block_part_ports is
  signal clk : std_logic := '0';
  signal a : std_logic_vector(1 downto 0) := "01";
  signal q1, q2 : std_logic_vector(1 downto 0);
begin
  clk <= '1' after 5 ns, '0' after 10 ns, '1' after 15 ns;
  a <= "10" after 8 ns;
  b2 : block
  begin
    u : entity work.sbp_reg generic map (2, "parts") port map (clk => clk, d(1) => a(0), d(0 downto 0) => a(1 downto 1), q => q1);
  end block b2;
  b3 : block
  begin
    u : entity work.sbp_reg generic map (2, "whole") port map (clk => clk, d => a, en => a(0), q => q2);
  end block b3;
  check : process
  begin
    wait for 18 ns;
    report "q1=" & std_logic'image(q1(1)) & std_logic'image(q1(0)) & " q2=" & std_logic'image(q2(1)) &
           std_logic'image(q2(0));
    wait;
  end process check;
end architecture bench;
