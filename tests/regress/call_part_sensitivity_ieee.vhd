-- Conditions calling the std_logic_unsigned "=" on parts of a signal whose
-- elements are 'U': the operator warns on each run. A statement runs again
-- only on events of its own part: at 10 ns no part read changes, at 20 ns
-- the part of do_daa, at 30 ns the part of use_psw.
library ieee;
use ieee.std_logic_1164.all;
use ieee.std_logic_arith.all;
use ieee.std_logic_unsigned.all;
entity call_part_sensitivity_ieee is
end call_part_sensitivity_ieee;

architecture a of call_part_sensitivity_ieee is
  signal field : std_logic_vector(24 downto 0);
  signal do_daa, use_psw : std_logic;
begin
  do_daa <= '1' when field(5 downto 2) = "1010" else '0';
  use_psw <= '1' when field(7 downto 6) = "11" else '0';
  process
  begin
    wait for 10 ns;
    field(24 downto 18) <= (others => '0');
    wait for 10 ns;
    field(2) <= '0';
    wait for 10 ns;
    field(6) <= '1';
    wait;
  end process;
end a;
