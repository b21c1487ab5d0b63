-- Types, a signal, a variable and a constant of the architecture sized by
-- the entity's generics.
library ieee;
use ieee.std_logic_1164.all;
architecture rtl of gmem is
  type mem_t is array (natural range 0 to 2 ** AW - 1) of std_logic_vector(W - 1 downto 0);
  subtype word_t is std_logic_vector(W - 1 downto 0);
  constant DEPTH : natural := 2 ** AW;
  signal m : mem_t := (others => (others => '0'));
  signal last : word_t;
begin
  process (clk)
  begin
    if rising_edge(clk) then
      if we = '1' then
        m(addr mod DEPTH) <= din;
        last <= din;
      end if;
    end if;
  end process;
  dout <= m(addr mod DEPTH);
  process
    variable v : mem_t;
  begin
    wait for AW * 10 ns;
    report "depth=" & integer'image(m'length) & " width=" & integer'image(m(0)'length) &
           " variable=" & integer'image(v'length) & "x" & integer'image(v(v'high)'length) &
           " last=" & integer'image(last'length);
    wait;
  end process;
end architecture rtl;
