-- A configuration specification binds the instances of its own declarative
-- region only: an architecture's `for all` and `for u` do not reach the
-- instances of the same component in its generates and blocks, which take
-- their own region's configuration specification or the default binding (the most
-- recently analysed architecture).
library ieee;
use ieee.std_logic_1164.all;
entity csr_cell is
  generic (TAG : string := "x");
  port (clk : in std_logic; q : out std_logic := '0');
end entity csr_cell;
architecture one of csr_cell is
begin
  process (clk)
  begin
    if rising_edge(clk) then
      report TAG & " one";
      q <= '1';
    end if;
  end process;
end architecture one;
architecture two of csr_cell is
begin
  process (clk)
  begin
    if rising_edge(clk) then
      report TAG & " two";
      q <= '0';
    end if;
  end process;
end architecture two;
architecture three of csr_cell is
begin
  process (clk)
  begin
    if rising_edge(clk) then
      report TAG & " three";
    end if;
  end process;
end architecture three;

library ieee;
use ieee.std_logic_1164.all;
entity config_spec_region is
end entity config_spec_region;
architecture bench of config_spec_region is
  component csr_cell is
    generic (TAG : string := "x");
    port (clk : in std_logic; q : out std_logic := '0');
  end component;
  for u : csr_cell use entity work.csr_cell(one);
  for others : csr_cell use entity work.csr_cell(two);
  signal clk : std_logic := '0';
  signal q : std_logic_vector(0 to 7);
begin
  clk <= '1' after 5 ns;
  u : csr_cell generic map ("top u") port map (clk, q(0));
  v : csr_cell generic map ("top v") port map (clk, q(1));
  g : for i in 0 to 1 generate
    u : csr_cell generic map ("g" & integer'image(i) & " u") port map (clk, q(2 + i));
  end generate g;
  h : for i in 0 to 0 generate
    for all : csr_cell use entity work.csr_cell(one);
  begin
    u : csr_cell generic map ("h u") port map (clk, q(4));
  end generate h;
  b : block
  begin
    u : csr_cell generic map ("b u") port map (clk, q(5));
    c : block
      for v : csr_cell use entity work.csr_cell(two);
    begin
      v : csr_cell generic map ("b.c v") port map (clk, q(6));
      u : csr_cell generic map ("b.c u") port map (clk, q(7));
    end block c;
  end block b;
end architecture bench;

configuration config_spec_region_cfg of config_spec_region is
  for bench
    for b
      for u : csr_cell use entity work.csr_cell(one) generic map ("b u configured");
      end for;
    end for;
  end for;
end configuration config_spec_region_cfg;
