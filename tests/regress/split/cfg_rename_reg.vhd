-- A register whose vector ports are sized by its generic.
library ieee;
use ieee.std_logic_1164.all;
entity regw is
  generic (W : positive := 4; INIT : std_logic := '0');
  port (clk : in std_logic; rst : in std_logic; en : in std_logic := '1';
        d : in std_logic_vector(W - 1 downto 0);
        q : buffer std_logic_vector(W - 1 downto 0);
        qn : out std_logic_vector(W - 1 downto 0));
end entity regw;

architecture rtl of regw is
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
