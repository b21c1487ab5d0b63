-- An inout port associated element by element with resolved signals, one of
-- them driven outside too: the port's drivers take part in each signal's
-- resolution and the port reads the resolved values. Bound by the
-- elaborator's substitution (-fn); the other modes refuse it (C0241).
library ieee;
use ieee.std_logic_1164.all;
entity rsi_leaf is
  port (p : inout std_logic_vector(1 downto 0); seen : out std_logic_vector(1 downto 0));
end entity;
architecture a of rsi_leaf is
begin
  p <= "Z0";
  seen <= p;
end architecture;
library ieee;
use ieee.std_logic_1164.all;
entity resolved_subelement_inout is
end entity;
architecture a of resolved_subelement_inout is
  signal x, y : std_logic;
  signal seen : std_logic_vector(1 downto 0);
begin
  y <= '1';
  u : entity work.rsi_leaf port map (p(0) => x, p(1) => y, seen => seen);
  process is
  begin
    wait for 1 ns;
    report "x = " & std_logic'image(x) & ", y = " & std_logic'image(y) & ", seen = " & std_logic'image(seen(1)) & std_logic'image(seen(0));
    wait;
  end process;
end architecture;
