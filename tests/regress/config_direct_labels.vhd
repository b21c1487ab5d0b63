-- Direct instantiations of different entities under one label, in the
-- architecture, in generates and in a block, elaborated from a
-- configuration declaration: each instance keeps its own entity, generics
-- and ports.
library ieee;
use ieee.std_logic_1164.all;
entity cdl_dff is
  generic (TD : time := 0 ns; TAG : string := "x");
  port (clk, d : in std_logic; q : out std_logic := '0');
end entity cdl_dff;
architecture rtl of cdl_dff is
begin
  process (clk)
  begin
    if rising_edge(clk) then
      report TAG & " TD=" & time'image(TD) & " d=" & std_logic'image(d);
      q <= d after TD;
    end if;
  end process;
end architecture rtl;

library ieee;
use ieee.std_logic_1164.all;
entity cdl_cell is
  generic (W : positive := 4; TAG : string := "y");
  port (clk : in std_logic; q : buffer std_logic_vector(W - 1 downto 0));
end entity cdl_cell;
architecture rtl of cdl_cell is
begin
  process (clk)
  begin
    if rising_edge(clk) then
      report TAG & " W=" & integer'image(W) & " q'length=" & integer'image(q'length);
      q <= (others => '1');
    end if;
  end process;
end architecture rtl;

library ieee;
use ieee.std_logic_1164.all;
entity config_direct_labels is
end entity config_direct_labels;
architecture bench of config_direct_labels is
  signal clk : std_logic := '0';
  signal a : std_logic := '1';
  signal top_q : std_logic_vector(2 downto 0);
  signal chain : std_logic_vector(0 to 2);
begin
  clk <= '1' after 5 ns, '0' after 10 ns, '1' after 15 ns;
  u : entity work.cdl_cell generic map (W => 3, TAG => "top") port map (clk => clk, q => top_q);
  chain(0) <= a;
  g : for i in 0 to 1 generate
    u : entity work.cdl_dff generic map (TD => (i + 1) * 1 ns, TAG => "gen" & integer'image(i))
      port map (clk => clk, d => chain(i), q => chain(i + 1));
    h : if i = 1 generate
      u : entity work.cdl_cell generic map (W => 2, TAG => "inner") port map (clk => clk, q => open);
    end generate h;
  end generate g;
  blk : block
  begin
    u : entity work.cdl_dff generic map (TD => 7 ns, TAG => "blk") port map (clk => clk, d => a, q => open);
  end block blk;
  check : process
  begin
    wait for 20 ns;
    report "top_q=" & std_logic'image(top_q(2)) & std_logic'image(top_q(0)) &
           " chain=" & std_logic'image(chain(1)) & std_logic'image(chain(2));
    wait;
  end process check;
end architecture bench;

configuration config_direct_labels_cfg of config_direct_labels is
  for bench
  end for;
end configuration config_direct_labels_cfg;
