-- Instances of components associating an input sized by a generic element
-- by element and slice by slice; a configuration declaration binds them.
library ieee;
use ieee.std_logic_1164.all;
entity config_decl_parts_tb is
end entity;

architecture bench of config_decl_parts_tb is
  signal hi : std_logic := '0';
  signal lo : std_logic_vector(1 downto 0) := "00";
  signal q1, q2, q3 : std_logic_vector(2 downto 0);
  signal v : std_logic_vector(5 downto 0) := "000000";
  -- the same names as the entity's: bound without maps
  component config_decl_parts_unit is
    generic (TAG : string := "u"; W : integer);
    port (d : in std_logic_vector(W - 1 downto 0); q : out std_logic_vector(W - 1 downto 0));
  end component;
  -- other names: bound with generic and port maps
  component parts_c is
    generic (TAG_c : string := "u"; W_c : integer);
    port (d_c : in std_logic_vector(W_c - 1 downto 0); q_c : out std_logic_vector(W_c - 1 downto 0));
  end component;
begin
  u1: config_decl_parts_unit generic map (TAG => "u1", W => 3)
    port map (d(2) => hi, d(1 downto 0) => lo, q => q1);
  u2: parts_c generic map (TAG_c => "u2", W_c => 3)
    port map (d_c(2) => hi, d_c(1) => lo(0), d_c(0) => lo(1), q_c => q2);
  u3: parts_c generic map (TAG_c => "u3", W_c => 1 + 2)
    port map (d_c(0) => hi, d_c(2 downto 1) => v(4 downto 3), q_c => q3);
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
    wait for 1 ns;
    report "q1=" & img(q1) & " q2=" & img(q2) & " q3=" & img(q3);
    lo <= "01";
    v <= "011000";
    wait for 1 ns;
    report "q1=" & img(q1) & " q2=" & img(q2) & " q3=" & img(q3);
    wait;
  end process;
end architecture;
