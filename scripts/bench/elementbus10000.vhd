-- A resolved std_logic_vector of 10,000 elements, each driven by its own
-- concurrent assignment of a for-generate; a process counts the changes of
-- the whole vector and reports every 5,000th.
library ieee;
use ieee.std_logic_1164.all;

entity elementbus10000 is
end elementbus10000;

architecture rtl of elementbus10000 is
  signal s : std_logic := '0';
  signal probe : std_logic_vector(0 to 9999);
begin
  s <= not s after 5 ns;
  cells: for i in 0 to 9999 generate
    probe(i) <= s;
  end generate;
  check: process (probe)
    variable changes : integer := 0;
  begin
    changes := changes + 1;
    if changes mod 5000 = 0 then
      report "changes " & integer'image(changes) & " first " & std_logic'image(probe(0)) & " last " & std_logic'image(probe(9999));
    end if;
  end process;
end rtl;
