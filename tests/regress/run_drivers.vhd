-- Drivers that hold only the elements their process drives: slices of a
-- resolved vector driven by several processes, overlapping, a process
-- driving two separate elements and a slice over one of them, a descending
-- vector with an initial value, an element passed to a procedure, an
-- element read through 'DRIVING_VALUE, a port associated with a slice, a
-- vector of integers under a resolution of the design, and a record of
-- vectors driven field by field.
library ieee;
use ieee.std_logic_1164.all;

package run_drivers_pkg is
  type int_vector is array (natural range <>) of integer;
  function sum (values : int_vector) return integer;
  subtype summed is sum integer;
  type summed_vector is array (natural range <>) of summed;
  type pair is record
    a : std_logic_vector(0 to 3);
    b : std_logic_vector(3 downto 0);
  end record;
  procedure drive (signal s : out std_logic; v : std_logic);
end run_drivers_pkg;

package body run_drivers_pkg is
  function sum (values : int_vector) return integer is
    variable total : integer := 0;
  begin
    for i in values'range loop
      total := total + values(i);
    end loop;
    return total;
  end sum;

  procedure drive (signal s : out std_logic; v : std_logic) is
  begin
    s <= v;
  end drive;
end run_drivers_pkg;

library ieee;
use ieee.std_logic_1164.all;

entity run_drivers_cell is
  port (o : out std_logic_vector(1 downto 0); i : in std_logic);
end run_drivers_cell;

architecture rtl of run_drivers_cell is
begin
  o <= i & not i after 1 ns;
end rtl;

library ieee;
use ieee.std_logic_1164.all;
use work.run_drivers_pkg.all;

entity run_drivers is
end run_drivers;

architecture rtl of run_drivers is
  signal clk : std_logic := '0';
  signal bus1 : std_logic_vector(0 to 11) := "ZZZZ0101ZZ1H";
  signal down : std_logic_vector(11 downto 4) := "01LHZZWU";
  signal sums : summed_vector(0 to 5) := (others => 7);
  signal rec : pair;
  signal seen : std_logic;
begin
  clk <= not clk after 5 ns;

  -- Overlapping slices of three processes; element 6 by one alone.
  left_half: process (clk)
  begin
    bus1(0 to 5) <= (others => clk);
  end process;
  middle: process (clk)
  begin
    if clk = '1' then
      bus1(4 to 7) <= "1100";
    else
      bus1(4 to 7) <= "ZZZZ";
    end if;
  end process;
  -- Two separate elements and a slice over one of them: one driver of
  -- 8 to 10, one of element 11, none of the rest.
  apart: process
  begin
    bus1(8) <= '1';
    bus1(11) <= 'L';
    wait for 7 ns;
    bus1(9 to 10) <= "01";
    drive(bus1(8), 'Z');
    seen <= bus1(8)'driving_value;
    wait for 6 ns;
    seen <= bus1(11)'driving_value;
    wait;
  end process;

  -- A descending vector: each generated cell drives one element, which
  -- starts from the vector's initial value.
  cells: for k in 5 to 8 generate
    down(k) <= clk after k * 1 ns;
  end generate;
  down(10) <= 'H' after 3 ns;
  down(10) <= '0' after 9 ns;
  port_cell: entity work.run_drivers_cell port map (o => down(7 downto 6), i => clk);

  -- Integers summed element by element.
  sum_cells: for k in 1 to 4 generate
    sums(k) <= k after 2 ns;
    sums(k + 1) <= 10 * k when clk = '1' else 0;
  end generate;

  -- A record of vectors, each field driven by its own process.
  rec_a: process (clk)
  begin
    rec.a <= (others => clk);
  end process;
  rec_b: process (clk)
  begin
    rec.b(2) <= not clk;
  end process;

  watch: process (bus1, down, sums, rec, seen)
    function image (v : std_logic_vector) return string is
      variable text : string(1 to v'length);
      variable k : positive := 1;
    begin
      for i in v'range loop
        case v(i) is
          when 'U' => text(k) := 'U';
          when 'X' => text(k) := 'X';
          when '0' => text(k) := '0';
          when '1' => text(k) := '1';
          when 'Z' => text(k) := 'Z';
          when 'W' => text(k) := 'W';
          when 'L' => text(k) := 'L';
          when 'H' => text(k) := 'H';
          when others => text(k) := '-';
        end case;
        k := k + 1;
      end loop;
      return text;
    end image;
  begin
    report image(bus1) & " " & image(down) & " " & integer'image(sums(0)) & " " & integer'image(sums(1)) & " " &
           integer'image(sums(2)) & " " & integer'image(sums(5)) & " " & image(rec.a) & " " & image(rec.b) & " " &
           std_logic'image(seen);
  end process;
end rtl;
