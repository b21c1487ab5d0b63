-- Named aggregates of arrays whose element subtype is bounded by a generic:
-- a signal's and a variable's initial values, in the top entity and in an
-- instance given another width.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity generic_ram is
  generic (W : integer := 8);
  port (sum : out integer);
end generic_ram;

architecture a of generic_ram is
  type ram_type is array (0 to 3) of unsigned(W - 1 downto 0);
  signal ram : ram_type := (0 => to_unsigned(11, W), 2 => (others => '1'), others => (others => '0'));
begin
  process
    variable v : ram_type := (1 => to_unsigned(3, W), others => to_unsigned(1, W));
    variable total : integer := 0;
  begin
    for i in ram'range loop
      total := total + to_integer(ram(i)) + to_integer(v(i));
    end loop;
    sum <= total;
    wait;
  end process;
end a;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity named_aggregate_generic_element is
  generic (W : integer := 8);
end named_aggregate_generic_element;

architecture a of named_aggregate_generic_element is
  type ram_type is array (0 to 3) of unsigned(W - 1 downto 0);
  signal ram : ram_type := (0 => x"0b", others => x"00");
  signal s4, s8 : integer;
begin
  u4 : entity work.generic_ram generic map (W => 4) port map (sum => s4);
  u8 : entity work.generic_ram port map (sum => s8);
  process
  begin
    wait for 1 ns;
    report integer'image(to_integer(ram(0))) & " " & integer'image(s4) & " " & integer'image(s8);
    wait;
  end process;
end a;
