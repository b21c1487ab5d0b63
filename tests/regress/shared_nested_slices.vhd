-- Two levels of instances: the inner instances' out ports are slices of
-- the outer entity's out port, itself a slice of the top's vector, and
-- each inner port is driven element by element by two processes (one
-- driving 'Z' until enabled).
library ieee; use ieee.std_logic_1164.all;
entity sns_leaf is
  port (q : out std_logic_vector(1 downto 0); en : in std_logic);
end sns_leaf;
architecture a of sns_leaf is
begin
  q(0) <= en;
  p : process (en) begin
    if en = '1' then q(1) <= '1'; else q(1) <= 'Z'; end if;
  end process;
end a;
library ieee; use ieee.std_logic_1164.all;
entity sns_mid is
  port (bus_o : out std_logic_vector(3 downto 0); en : in std_logic);
end sns_mid;
architecture a of sns_mid is
  component sns_leaf port (q : out std_logic_vector(1 downto 0); en : in std_logic); end component;
begin
  l0 : sns_leaf port map (q => bus_o(1 downto 0), en => en);
  l1 : sns_leaf port map (q => bus_o(3 downto 2), en => en);
end a;
library ieee; use ieee.std_logic_1164.all;
entity shared_nested_slices is end shared_nested_slices;
architecture rtl of shared_nested_slices is
  component sns_mid port (bus_o : out std_logic_vector(3 downto 0); en : in std_logic); end component;
  signal b : std_logic_vector(7 downto 0);
  signal e : std_logic := '0';
  function str(x : std_logic_vector) return string is
    constant c : string(1 to 9) := "UX01ZWLH-";
    variable r : string(1 to x'length);
    variable k : positive := 1;
  begin
    for i in x'range loop
      r(k) := c(std_logic'pos(x(i)) + 1);
      k := k + 1;
    end loop;
    return r;
  end function;
begin
  m0 : sns_mid port map (bus_o => b(3 downto 0), en => e);
  m1 : sns_mid port map (bus_o => b(7 downto 4), en => e);
  process begin
    wait for 1 ns;
    report "b=" & str(b);
    e <= '1';
    wait for 1 ns;
    report "b=" & str(b);
    e <= '0';
    wait for 1 ns;
    report "b=" & str(b);
    wait;
  end process;
end rtl;
