-- 'LAST_VALUE of a scalar in port whose actual is an expression (a literal,
-- a conversion): the port is a signal of its own that starts from the
-- actual's value; before its first event its last value is the port's own
-- initial value (its default, else its type's leftmost value). A port
-- whose actual is a signal or an element of one is that signal. A default
-- that reads a generic is read with the instance's.
library ieee;
use ieee.std_logic_1164.all;
entity lv_mon is
  generic (TAG : string; BASE : integer := 2);
  port (tick : in bit; b : in std_logic; d : in std_logic := 'H'; i : in integer := BASE + 1; n : in natural;
        t : in bit; tm : in time := BASE * 1 ns);
end entity;
architecture rtl of lv_mon is
begin
  process (tick)
  begin
    report TAG & " " & time'image(now) & " b=" & std_logic'image(b) & " bl=" & std_logic'image(b'last_value)
      & " dl=" & std_logic'image(d'last_value) & " il=" & integer'image(i'last_value)
      & " nl=" & integer'image(n'last_value) & " tl=" & bit'image(t'last_value)
      & " tml=" & time'image(tm'last_value) & " ble=" & time'image(b'last_event);
  end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all;
entity lv_wrap is
  port (tick : in bit; w : in std_logic);
end entity;
architecture rtl of lv_wrap is
  component lv_mon_c is
    generic (TAG : string; BASE : integer := 2);
    port (tick : in bit; b : in std_logic; d : in std_logic := 'H'; i : in integer := BASE + 1; n : in natural;
          t : in bit; tm : in time := BASE * 1 ns);
  end component;
  for all : lv_mon_c use entity work.lv_mon;
begin
  c1: lv_mon_c generic map ("component") port map (tick => tick, b => '0', n => 7, t => '1');
  c2: lv_mon_c generic map ("converted") port map (tick => tick, b => to_x01(w), d => to_x01(w), i => 9, n => 8,
                                                  t => bit'('1'));
end architecture;

library ieee;
use ieee.std_logic_1164.all;
entity port_expression_last_value is end entity;
architecture a of port_expression_last_value is
  signal tick : bit;
  signal w : std_logic := '1';
  signal v : std_logic_vector(3 downto 0) := "1010";
  signal k : integer := 5;
  signal kn : natural := 6;
  signal bt : bit := '1';
begin
  u1: entity work.lv_mon generic map ("literal", 4)
    port map (tick => tick, b => '1', d => '0', i => 5, n => 4, t => '1', tm => 5 ns);
  u2: entity work.lv_mon generic map ("signal") port map (tick => tick, b => w, d => v(0), i => k, n => kn, t => bt);
  u3: entity work.lv_wrap port map (tick => tick, w => w);
  process
  begin
    wait for 1 ns; w <= '0'; v <= "0101";
    wait for 2 ns; tick <= '1';
    wait for 1 ns; w <= '1';
    wait for 1 ns; tick <= '0';
    wait;
  end process;
end architecture;
