-- A test bench instantiating a component whose generic and ports are named
-- otherwise than the entity's, the port subtypes read the component's
-- generic; a configuration declaration in a file of its own binds it.
library ieee;
use ieee.std_logic_1164.all;
entity cfg_rename_tb is
end entity cfg_rename_tb;

architecture bench of cfg_rename_tb is
  signal clk : std_logic := '0';
  signal rst : std_logic := '1';
  signal a : std_logic_vector(5 downto 0) := "101101";
  signal q6, qn6 : std_logic_vector(5 downto 0);
  signal q3 : std_logic_vector(2 downto 0);
  component regc is
    generic (WC : positive);
    port (ck, rs : in std_logic; ce : in std_logic := '1';
          dd : in std_logic_vector(WC - 1 downto 0);
          qq : buffer std_logic_vector(WC - 1 downto 0);
          qb : out std_logic_vector(WC - 1 downto 0));
  end component;
  function str(v : std_logic_vector) return string is
    variable r : string(1 to v'length);
    variable k : positive := 1;
  begin
    for i in v'range loop
      r(k) := std_logic'image(v(i))(2);
      k := k + 1;
    end loop;
    return r;
  end function;
begin
  r6 : regc generic map (WC => 6) port map (ck => clk, rs => rst, ce => '1', dd => a, qq => q6, qb => qn6);
  r3 : regc generic map (WC => 3) port map (ck => clk, rs => rst, dd => a(4 downto 2), qq => q3, qb => open);
  process
  begin
    for k in 1 to 3 loop
      wait for 5 ns;
      clk <= '1';
      wait for 5 ns;
      clk <= '0';
      report "q6=" & str(q6) & " qn6=" & str(qn6) & " q3=" & str(q3);
      rst <= '0';
      a <= a(0) & a(5 downto 1);
    end loop;
    wait;
  end process;
end architecture bench;
