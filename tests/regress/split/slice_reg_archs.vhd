-- Two architectures in one design file, both assigning an aggregate whose
-- length is the generic's
library ieee;
use ieee.std_logic_1164.all;

architecture alt of slice_reg is
begin
  process (clk, rst)
  begin
    if rst = '1' then
      q <= (others => not INIT);
    elsif falling_edge(clk) then
      if en = '1' then
        q <= d xor q;
      end if;
    end if;
  end process;
  qn <= q(0) & q(W - 1 downto 1);
end architecture alt;

library ieee;
use ieee.std_logic_1164.all;

architecture rtl of slice_reg is
begin
  process (clk)
  begin
    if rising_edge(clk) then
      if rst = '1' then
        q <= (others => INIT);
      elsif en = '1' then
        q <= d;
      end if;
    end if;
  end process;
  qn <= not q;
end architecture rtl;
