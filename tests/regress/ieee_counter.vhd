-- The example counter (examples/counter_pkg.vhd and examples/counter.vhd) with
-- a testbench, in one file: IEEE std_logic_1164 and numeric_std through the
-- whole chain, rising_edge and falling_edge on signal parameters.
library ieee;
use ieee.std_logic_1164.all;

package counter_pkg is
  constant WIDTH : natural := 4;
  subtype count_t is std_logic_vector(WIDTH - 1 downto 0);
end counter_pkg;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.counter_pkg.all;

entity counter is
  port (clk, rst, en : in std_logic;
        q : out count_t);
end counter;

architecture rtl of counter is
  signal count : unsigned(WIDTH - 1 downto 0);
begin
  process (clk, rst)
  begin
    if rst = '1' then
      count <= (others => '0');
    elsif rising_edge(clk) then
      if en = '1' then
        count <= count + 1;
      end if;
    end if;
  end process;
  q <= std_logic_vector(count);
end rtl;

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
