-- Two instances of a body shared under -D1, each with std_logic signals of
-- its own driven by two tristate processes (one of them drives only an
-- element of a vector) and by two concurrent assignments: the drivers of
-- each instance are resolved apart from the other instance's. The output
-- equals the default elaboration's. An out port of both instances drives
-- one signal of the top: each instance has a driver of it.
library ieee;
use ieee.std_logic_1164.all;
entity tristate_cell is
  generic (delay : time := 1 ns);
  port (sel : in std_logic_vector(1 downto 0); a, b : in std_logic; y, t : out std_logic);
end tristate_cell;
architecture rtl of tristate_cell is
  signal bus_line : std_logic;
  signal weak : std_logic;
  signal word : std_logic_vector(1 downto 0);
begin
  drive_a : process (sel, a)
  begin
    if sel(0) = '1' then
      bus_line <= a after delay;
      word(0) <= a;
    else
      bus_line <= 'Z' after delay;
      word(0) <= 'Z';
    end if;
  end process;
  drive_b : process (sel, b)
  begin
    if sel(1) = '1' then
      bus_line <= b after delay;
      word <= b & b;
    else
      bus_line <= 'Z' after delay;
      word <= "LZ";
    end if;
  end process;
  weak <= 'L' when sel = "11" else 'Z';
  weak <= 'H' when sel = "00" else 'Z';
  y <= bus_line;
  t <= bus_line;
  show : process (bus_line, weak, word)
  begin
    report "cell " & time'image(delay) & " bus " & std_logic'image(bus_line) & " weak " & std_logic'image(weak) &
      " word " & std_logic'image(word(1)) & std_logic'image(word(0));
  end process;
end rtl;

library ieee;
use ieee.std_logic_1164.all;
entity shared_tristate is
end shared_tristate;
architecture top of shared_tristate is
  component tristate_cell
    generic (delay : time := 1 ns);
    port (sel : in std_logic_vector(1 downto 0); a, b : in std_logic; y, t : out std_logic);
  end component;
  for all : tristate_cell use entity work.tristate_cell(rtl);
  signal sel1, sel2 : std_logic_vector(1 downto 0) := "00";
  signal y1, y2, t : std_logic;
begin
  c1 : tristate_cell generic map (delay => 1 ns) port map (sel => sel1, a => '0', b => '1', y => y1, t => t);
  c2 : tristate_cell generic map (delay => 2 ns) port map (sel => sel2, a => '1', b => '1', y => y2, t => t);
  sel1 <= "01" after 10 ns, "10" after 20 ns, "11" after 30 ns, "00" after 40 ns;
  sel2 <= "10" after 15 ns, "11" after 25 ns, "01" after 35 ns;
  show : process
  begin
    wait on y1, y2, t;
    report "y1 " & std_logic'image(y1) & " y2 " & std_logic'image(y2) & " t " & std_logic'image(t);
  end process;
end top;
