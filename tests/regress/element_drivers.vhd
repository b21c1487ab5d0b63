-- Elements of resolved vectors driven by different processes: each element
-- of a generate has its own driver, one element has two, one has none. Only
-- the elements whose drivers had a transaction are active in a cycle; a
-- vector of integers resolved by a function of the design sums its drivers.
library ieee;
use ieee.std_logic_1164.all;

package element_drivers_pkg is
  type int_vector is array (natural range <>) of integer;
  function sum (values : int_vector) return integer;
  subtype summed is sum integer;
  type summed_vector is array (natural range <>) of summed;
end element_drivers_pkg;

package body element_drivers_pkg is
  function sum (values : int_vector) return integer is
    variable total : integer := 0;
  begin
    for i in values'range loop
      total := total + values(i);
    end loop;
    return total;
  end sum;
end element_drivers_pkg;

library ieee;
use ieee.std_logic_1164.all;
use work.element_drivers_pkg.all;

entity element_drivers is
end element_drivers;

architecture rtl of element_drivers is
  signal clk : std_logic := '0';
  signal probe : std_logic_vector(0 to 9);
  signal counts : summed_vector(1 to 4) := (others => 0);
begin
  clk <= not clk after 5 ns;

  cells: for i in 0 to 7 generate
    -- Element i follows the clock from i ns on.
    probe(i) <= clk after i * 1 ns;
  end generate;

  one: process
  begin
    probe(8) <= '1';
    wait for 12 ns;
    probe(8) <= 'Z';
    wait;
  end process;

  other: process
  begin
    probe(8) <= '0';
    wait for 17 ns;
    probe(8) <= 'Z';
    wait;
  end process;

  sums: for i in 1 to 3 generate
    counts(i) <= i after 500 ps when clk = '1' else 0 after 500 ps;
    counts(i + 1) <= 10 * i;
  end generate;

  watch: process (probe)
    variable line : string(1 to 10);
    variable active : string(1 to 10);
  begin
    for i in 0 to 9 loop
      case probe(i) is
        when 'U' => line(i + 1) := 'U';
        when 'X' => line(i + 1) := 'X';
        when '0' => line(i + 1) := '0';
        when '1' => line(i + 1) := '1';
        when 'Z' => line(i + 1) := 'Z';
        when others => line(i + 1) := '?';
      end case;
    end loop;
    active := (others => '.');
    if probe(0)'active then active(1) := 'a'; end if;
    if probe(1)'active then active(2) := 'a'; end if;
    if probe(3)'active then active(4) := 'a'; end if;
    if probe(7)'active then active(8) := 'a'; end if;
    if probe(8)'active then active(9) := 'a'; end if;
    if probe(9)'active then active(10) := 'a'; end if;
    report line & " " & active;
  end process;

  watch_sums: process (counts)
  begin
    report "counts " & integer'image(counts(1)) & " " & integer'image(counts(2)) & " " &
           integer'image(counts(3)) & " " & integer'image(counts(4));
  end process;
end rtl;
