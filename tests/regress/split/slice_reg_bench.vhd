-- Instances of one entity of different widths, bound by configuration
-- specifications and by default, one associating its input slice by slice
library ieee;
use ieee.std_logic_1164.all;

entity slice_reg_bench is
end entity slice_reg_bench;

architecture bench of slice_reg_bench is
  component slice_reg is
    generic (W : positive := 4; INIT : std_logic := '0');
    port (clk, rst : in std_logic;
          en : in std_logic := '1';
          d : in std_logic_vector(W - 1 downto 0);
          q : buffer std_logic_vector(W - 1 downto 0);
          qn : out std_logic_vector(W - 1 downto 0));
  end component;
  for r1 : slice_reg use entity work.slice_reg(rtl);
  for r2 : slice_reg use entity work.slice_reg(alt);
  for r3 : slice_reg use entity work.slice_reg(rtl);
  signal clk : std_logic := '0';
  signal rst, en : std_logic := '1';
  signal a : std_logic_vector(7 downto 0) := "10100101";
  signal q1, qn1 : std_logic_vector(7 downto 0);
  signal q2, qn2, q3, qn3, q4, qn4, q5, qn5 : std_logic_vector(2 downto 0);

  function image(v : std_logic_vector) return string is
    variable s : string(1 to v'length);
  begin
    for i in v'range loop
      s(v'left - i + 1) := std_logic'image(v(i))(2);
    end loop;
    return s;
  end function;
begin
  r1 : slice_reg generic map (8, '0') port map (clk => clk, rst => rst, d => a, q => q1, qn => qn1);
  r2 : slice_reg generic map (3, '1')
    port map (clk => clk, rst => rst, en => '1', d => a(7 downto 5), q => q2, qn => qn2);
  r3 : slice_reg generic map (3, '0')
    port map (clk => clk, rst => rst, en => en, d(2 downto 1) => a(7 downto 6), d(0 downto 0) => a(0 downto 0),
              q => q3, qn => qn3);
  r4 : slice_reg generic map (3, '0')
    port map (clk => clk, rst => rst, en => en, d(2) => a(1), d(1 downto 0) => a(3 downto 2), q => q4, qn => qn4);
  r5 : slice_reg generic map (3, '1') port map (clk, rst, en, a(4 downto 2), q5, qn5);
  process
  begin
    for i in 1 to 3 loop
      clk <= '1';
      wait for 1 ns;
      report "q1 " & image(q1) & " q2 " & image(q2) & " q3 " & image(q3) & " q4 " & image(q4) & " q5 " & image(q5) & " qn3 " & image(qn3) & " qn5 " & image(qn5);
      clk <= '0';
      rst <= '0';
      a <= a(6 downto 0) & a(7);
      wait for 1 ns;
    end loop;
    wait;
  end process;
end architecture bench;
