-- An entity's input associated part by part (element by element, slice by
-- slice) whose architecture hands slices of it to instances in a generate:
-- each inner instance follows its part of the outer actuals.
library ieee;
use ieee.std_logic_1164.all;
entity part_inner is
  generic (W : integer);
  port (d : in std_logic_vector(W - 1 downto 0); q : out std_logic_vector(W - 1 downto 0));
end entity;
architecture rtl of part_inner is
begin
  q <= d;
end architecture;

library ieee;
use ieee.std_logic_1164.all;
entity part_wrap is
  generic (N : integer := 2; W : integer := 2);
  port (d : in std_logic_vector(N * W - 1 downto 0); q : out std_logic_vector(N * W - 1 downto 0));
end entity;
architecture rtl of part_wrap is
begin
  g: for i in 0 to N - 1 generate
    r: entity work.part_inner generic map (W => W)
      port map (d => d(i * W + W - 1 downto i * W), q => q(i * W + W - 1 downto i * W));
  end generate;
end architecture;

library ieee;
use ieee.std_logic_1164.all;
entity generate_part_ports is end entity;
architecture bench of generate_part_ports is
  signal hi : std_logic := '0';
  signal lo : std_logic_vector(0 downto 0) := "0";
  signal q : std_logic_vector(1 downto 0);
  signal a2 : std_logic_vector(1 downto 0) := "00";
  signal q2 : std_logic_vector(3 downto 0);
begin
  u1: entity work.part_wrap generic map (W => 1) port map (d(1) => hi, d(0 downto 0) => lo, q => q);
  u2: entity work.part_wrap generic map (N => 2, W => 2)
    port map (d(3 downto 2) => a2, d(1) => lo(0), d(0) => hi, q => q2);
  stim: process
  begin
    wait for 1 ns;
    report "q=" & std_logic'image(q(1)) & std_logic'image(q(0)) & " q2=" & std_logic'image(q2(3))
      & std_logic'image(q2(2)) & std_logic'image(q2(1)) & std_logic'image(q2(0));
    hi <= '1';
    wait for 1 ns;
    report "q=" & std_logic'image(q(1)) & std_logic'image(q(0)) & " q2=" & std_logic'image(q2(3))
      & std_logic'image(q2(2)) & std_logic'image(q2(1)) & std_logic'image(q2(0));
    lo <= "1";
    a2 <= "10";
    wait for 1 ns;
    report "q=" & std_logic'image(q(1)) & std_logic'image(q(0)) & " q2=" & std_logic'image(q2(3))
      & std_logic'image(q2(2)) & std_logic'image(q2(1)) & std_logic'image(q2(0));
    wait;
  end process;
end architecture;
