-- 'LAST_VALUE of in ports associated element by element: the port's value
-- before its last event, which is the latest of its actuals' events.
library ieee;
use ieee.std_logic_1164.all;
package pl_pkg is
  type pair is record a : std_logic; n : integer; end record;
  type ints is array (0 to 1) of integer;
  function bits(v : std_logic_vector) return string;
end package;
package body pl_pkg is
  function bits(v : std_logic_vector) return string is
    variable r : string(1 to v'length);
    variable k : integer := 1;
  begin
    for i in v'range loop
      r(k) := std_logic'image(v(i))(2);
      k := k + 1;
    end loop;
    return r;
  end function;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use work.pl_pkg.all;
entity pl_mon is
  generic (TAG : string);
  port (tick : in bit; s : in std_logic_vector(3 downto 0); r : in pair; b : in bit_vector(1 downto 0);
        n : in ints);
end entity;
architecture rtl of pl_mon is
begin
  process (tick)
    variable lr : pair;
    variable ln : ints;
    variable lb : bit_vector(1 downto 0);
  begin
    lb := b'last_value;
    lr := r'last_value;
    ln := n'last_value;
    report TAG & " " & time'image(now) & " s=" & bits(s) & " last=" & bits(s'last_value) & " le=" & time'image(s'last_event)
      & " r=" & std_logic'image(lr.a) & integer'image(lr.n)
      & " b=" & bit'image(lb(1)) & bit'image(lb(0))
      & " n=" & integer'image(ln(0)) & "," & integer'image(ln(1));
  end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all;
use work.pl_pkg.all;
entity port_parts_last_value is end entity;
architecture a of port_parts_last_value is
  signal tick : bit;
  signal hi : std_logic := '0';
  signal lo : std_logic_vector(2 downto 0) := "000";
  signal wide : std_logic_vector(7 downto 0) := "00001111";
  signal sa : std_logic := '1';
  signal sn : integer := 3;
  signal x, y : bit;
  signal k : integer := 10;
  signal kk : ints := (20, 30);
begin
  u1: entity work.pl_mon generic map ("u1")
    port map (tick => tick, s(3) => hi, s(2 downto 0) => lo, r.a => sa, r.n => sn, b(1) => x, b(0) => y,
              n(0) => k, n(1) => kk(1));
  u2: entity work.pl_mon generic map ("u2")
    port map (tick => tick, s(3) => wide(7), s(2) => hi, s(1 downto 0) => wide(1 downto 0), r.a => hi, r.n => k,
              b(1) => y, b(0) => x, n(0) => kk(0), n(1) => kk(1));
  process
  begin
    wait for 5 ns; hi <= '1'; sn <= 4; tick <= not tick;
    wait for 5 ns; lo <= "101"; wide <= "10001111"; x <= '1'; k <= 11; tick <= not tick;
    wait for 1 ns; lo <= "101"; sa <= '0'; tick <= not tick;
    wait for 5 ns; tick <= not tick;
    wait for 1 ns; lo <= "111"; hi <= '0'; y <= '1'; kk <= (21, 31); wide(0) <= '0'; tick <= not tick;
    wait for 1 ns; tick <= not tick;
    wait for 1 ns; hi <= '1'; tick <= not tick;
    wait;
  end process;
end architecture;
