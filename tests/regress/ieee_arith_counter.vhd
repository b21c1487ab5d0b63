-- A counter on std_logic_vector with the "+" of std_logic_unsigned, its
-- value read back with conv_integer and written as hexadecimal with hwrite
-- of std_logic_textio; std_logic_arith's conv_std_logic_vector and the
-- signed "-" and "<" of std_logic_signed beside them.
library ieee;
use ieee.std_logic_1164.all;
use ieee.std_logic_unsigned.all;

entity arith_counter is
  port (clk, rst : in std_logic;
        q : out std_logic_vector(7 downto 0));
end arith_counter;

architecture rtl of arith_counter is
  signal count : std_logic_vector(7 downto 0);
begin
  process (clk, rst)
  begin
    if rst = '1' then
      count <= (others => '0');
    elsif clk'event and clk = '1' then
      count <= count + 7;
    end if;
  end process;
  q <= count;
end rtl;

library ieee;
use ieee.std_logic_1164.all;
use ieee.std_logic_arith.all;
use ieee.std_logic_unsigned.all;
use ieee.std_logic_textio.all;
use std.textio.all;

entity ieee_arith_counter is
end ieee_arith_counter;

architecture sim of ieee_arith_counter is
  signal clk : std_logic := '0';
  signal rst : std_logic := '1';
  signal q : std_logic_vector(7 downto 0);
begin
  dut : entity work.arith_counter port map (clk => clk, rst => rst, q => q);
  clk <= not clk after 5 ns;
  rst <= '0' after 12 ns;
  process (clk)
    variable l : line;
  begin
    if clk'event and clk = '0' then
      write(l, string'("q = "));
      hwrite(l, q);
      write(l, string'(" = "));
      write(l, conv_integer(q));
      writeline(output, l);
    end if;
  end process;
  process
    variable v : std_logic_vector(11 downto 0);
  begin
    v := conv_std_logic_vector(300, 12);
    report "conv_std_logic_vector(300, 12) = " & integer'image(conv_integer(v));
    v := v - 1;
    report "minus one = " & integer'image(conv_integer(v));
    wait;
  end process;
end sim;
