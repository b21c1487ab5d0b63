-- Drives two accumulators with a step of 30: one with the default limit,
-- one limited to 50, and reports their totals after each clock edge.
library mathlib;
use mathlib.saturate.all;
entity accumulator_tb is end;
architecture bench of accumulator_tb is
  component accumulator is
    generic (limit : level := 100);
    port (clk : in bit; step : in level; total : out level);
  end component;
  signal clk : bit;
  signal step : level := 30;
  signal total, small_total : level;
begin
  acc : accumulator port map (clk => clk, step => step, total => total);
  small : accumulator generic map (limit => 50) port map (clk => clk, step => step, total => small_total);
  process
  begin
    for cycle in 1 to 5 loop
      clk <= '1';
      wait for 5 ns;
      clk <= '0';
      wait for 5 ns;
      report "cycle " & integer'image(cycle) & ": total = " & integer'image(total) &
             ", small total = " & integer'image(small_total);
    end loop;
    wait;
  end process;
end;
