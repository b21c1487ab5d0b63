-- Instances of one unit bound by a configuration declaration: the first
-- associates its input as a whole, the later ones part by part.
library ieee;
use ieee.std_logic_1164.all;
entity config_decl_whole_first_tb is
end entity;

architecture bench of config_decl_whole_first_tb is
  signal hi : std_logic := '0';
  signal lo : std_logic_vector(1 downto 0) := "00";
  signal whole : std_logic_vector(2 downto 0) := "000";
  signal q1, q2, q3 : std_logic_vector(2 downto 0);
  component config_decl_parts_unit is
    generic (TAG : string := "u"; W : integer);
    port (d : in std_logic_vector(W - 1 downto 0); q : out std_logic_vector(W - 1 downto 0));
  end component;
begin
  u1: config_decl_parts_unit generic map (TAG => "u1", W => 3)
    port map (d => whole, q => q1);
  u2: config_decl_parts_unit generic map (TAG => "u2", W => 3)
    port map (d(2) => hi, d(1 downto 0) => lo, q => q2);
  u3: config_decl_parts_unit generic map (TAG => "u3", W => 1 + 2)
    port map (d(0) => hi, d(1) => lo(1), d(2) => lo(0), q => q3);
  stim: process
    function img(x : std_logic_vector) return string is
      variable s : string(1 to x'length);
    begin
      for i in 0 to x'length - 1 loop
        s(i + 1) := std_logic'image(x(x'left - i))(2);
      end loop;
      return s;
    end function;
  begin
    wait for 1 ns;
    report "q1=" & img(q1) & " q2=" & img(q2) & " q3=" & img(q3);
    hi <= '1';
    whole <= "101";
    wait for 1 ns;
    report "q1=" & img(q1) & " q2=" & img(q2) & " q3=" & img(q3);
    lo <= "01";
    wait for 1 ns;
    report "q1=" & img(q1) & " q2=" & img(q2) & " q3=" & img(q3);
    wait;
  end process;
end architecture;
