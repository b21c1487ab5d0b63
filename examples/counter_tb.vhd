-- Drives the example counter: a reset, then a clock of 10 ns with the
-- enable held low for two cycles; reports the count at every falling edge
-- of the clock, half a cycle after the counter took it.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.counter_pkg.all;

entity counter_tb is
end counter_tb;

architecture sim of counter_tb is
  signal clk : std_logic := '0';
  signal rst : std_logic := '1';
  signal en : std_logic := '1';
  signal q : count_t;
begin
  dut : entity work.counter port map (clk => clk, rst => rst, en => en, q => q);
  clk <= not clk after 5 ns;
  rst <= '0' after 12 ns;
  en <= '0' after 42 ns, '1' after 62 ns;
  process (clk)
  begin
    if falling_edge(clk) then
      report "q = " & integer'image(to_integer(unsigned(q)));
    end if;
  end process;
end sim;
