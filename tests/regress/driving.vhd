-- 'DRIVING and 'DRIVING_VALUE: what the process itself drives, not the
-- resolved value; a driver disconnected by a null transaction is not
-- driving.
library ieee;
use ieee.std_logic_1164.all;

entity driving is
end driving;

architecture a of driving is
  signal s : std_logic := 'Z';
  signal g : std_logic bus := 'Z';
  signal one : integer := 0;
  procedure show (signal x : inout std_logic) is
  begin
    report "formal x'driving_value " & std_logic'image(x'driving_value);
  end show;
begin
  process
  begin
    s <= '1';
    g <= '1';
    one <= 5;
    wait for 1 ns;
    report "s " & std_logic'image(s) & ", s'driving_value " & std_logic'image(s'driving_value) &
      ", s'driving " & boolean'image(s'driving);
    report "one'driving_value " & integer'image(one'driving_value) & ", one'driving " & boolean'image(one'driving);
    g <= null;
    wait for 1 ns;
    report "g " & std_logic'image(g) & ", g'driving " & boolean'image(g'driving);
    g <= '0';
    wait for 1 ns;
    report "g " & std_logic'image(g) & ", g'driving " & boolean'image(g'driving) & ", g'driving_value " &
      std_logic'image(g'driving_value);
    show(s);
    wait;
  end process;
  process
  begin
    s <= '0';
    g <= 'H';
    wait;
  end process;
end a;
