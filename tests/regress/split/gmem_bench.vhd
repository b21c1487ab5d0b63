-- Three instances of the memory: two with their own generics and one that
-- keeps the defaults.
library ieee;
use ieee.std_logic_1164.all;
entity gmem_bench is end;
architecture bench of gmem_bench is
  signal clk, we : std_logic := '0';
  signal a : natural := 2;
  signal d : std_logic_vector(7 downto 0) := "10100110";
  signal q4 : std_logic_vector(3 downto 0);
  signal q2 : std_logic_vector(1 downto 0);
  signal q3 : std_logic_vector(2 downto 0);
  function str(v : std_logic_vector) return string is
    constant c : string(1 to 9) := "UX01ZWLH-";
    variable r : string(1 to v'length);
    variable k : positive := 1;
  begin
    for i in v'range loop
      r(k) := c(std_logic'pos(v(i)) + 1);
      k := k + 1;
    end loop;
    return r;
  end function;
begin
  u4 : entity work.gmem generic map (AW => 2, W => 4)
    port map (clk => clk, we => we, addr => a, din => d(7 downto 4), dout => q4);
  u2 : entity work.gmem generic map (AW => 3, W => 2)
    port map (clk => clk, we => we, addr => a, din => d(1 downto 0), dout => q2);
  u3 : entity work.gmem port map (clk => clk, we => we, addr => a, din => d(2 downto 0), dout => q3);
  process begin
    we <= '1';
    wait for 1 ns;
    clk <= '1';
    wait for 1 ns;
    report "q4=" & str(q4) & " q2=" & str(q2) & " q3=" & str(q3);
    a <= 6;
    wait for 1 ns;
    report "q4=" & str(q4) & " q2=" & str(q2) & " q3=" & str(q3);
    wait;
  end process;
end;
