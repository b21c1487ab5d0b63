-- A ring of 64 linear feedback shift registers of 32 bits: every clock
-- cycle each cell assigns its whole register vector, passes it on through
-- a vector port and recomputes its parity from every element.
library ieee;
use ieee.std_logic_1164.all;

entity lfsr_cell is
  generic (init : std_logic_vector(31 downto 0));
  port (clk : in std_logic; seed : in std_logic_vector(31 downto 0);
        q : out std_logic_vector(31 downto 0); p : out std_logic);
end lfsr_cell;

architecture rtl of lfsr_cell is
  signal r : std_logic_vector(31 downto 0) := init;
begin
  step: process (clk)
  begin
    if rising_edge(clk) then
      r <= (r(30 downto 0) & (r(31) xor r(21) xor r(1) xor r(0))) xor seed;
    end if;
  end process;
  q <= r;
  parity: process (r)
    variable x : std_logic;
  begin
    x := '0';
    for i in r'range loop
      x := x xor r(i);
    end loop;
    p <= x;
  end process;
end rtl;

library ieee;
use ieee.std_logic_1164.all;

entity lfsr is
end lfsr;

architecture top of lfsr is
  type word_array is array (0 to 64) of std_logic_vector(31 downto 0);
  signal clk : std_logic := '0';
  signal w : word_array := (others => (others => '0'));
  signal par : std_logic_vector(0 to 63);
begin
  clk <= not clk after 5 ns;
  w(0) <= x"00000001";
  cells: for i in 0 to 63 generate
    c: entity work.lfsr_cell generic map (init => std_logic_vector'(x"0000ACE1"))
       port map (clk, w(i), w(i + 1), par(i));
  end generate;
end top;
