-- Null transactions on guarded signals (kinds bus and register) of
-- resolved subtypes, from processes: the driver is turned off and the
-- resolution runs over the drivers still on; a bus with no driver on takes
-- the resolution of none, a register keeps its value.
library ieee;
use ieee.std_logic_1164.all;
package gn_pkg is
  type bit_array is array (integer range <>) of bit;
  function any (v : bit_array) return bit;
  subtype rbit is any bit;
  subtype byte is bit_vector(0 to 7);
  type byte_array is array (natural range <>) of byte;
  function merge (bytes : byte_array) return byte;
  subtype rbyte is merge byte;
  type int_array is array (integer range <>) of integer;
  function total (v : int_array) return integer;
  subtype rint is total integer;
end package;
package body gn_pkg is
  function any (v : bit_array) return bit is
    variable r : bit := '0';
  begin
    for k in v'range loop r := r or v(k); end loop;
    return r;
  end function;
  function merge (bytes : byte_array) return byte is
    variable r : byte := x"00";
  begin
    for k in bytes'range loop r := r or bytes(k); end loop;
    return r;
  end function;
  function total (v : int_array) return integer is
    variable r : integer := 0;
  begin
    for k in v'range loop r := r + v(k); end loop;
    return r - v'length;
  end function;
end package body;

library ieee;
use ieee.std_logic_1164.all;
use work.gn_pkg.all;
entity guarded_null is
end entity;
architecture a of guarded_null is
  signal b1 : rbit bus := '0';
  signal b2 : rbyte bus := x"00";
  signal b3 : rint bus := 7;
  signal b4 : std_logic bus := '0';
  signal r1 : rbit register := '0';
  signal r2 : rbyte register := x"00";
  signal r4 : std_logic register := '0';
  signal two : rint bus := 0;
  signal en : bit := '0';
  signal gb : std_logic bus := '0';
  signal gr : std_logic register := '0';
  procedure show (constant what : in string) is
  begin
    report what;
  end procedure;
begin
  en <= '1' after 2 ns, '0' after 4 ns;
  g : block (en = '1') is
  begin
    gb <= guarded 'H';
    gr <= guarded '1' after 1 ns;
  end block;
  guards : process (gb, gr) is
  begin
    report time'image(now) & " gb=" & std_logic'image(gb) & " gr=" & std_logic'image(gr);
  end process;
  one_driver : process is
  begin
    b1 <= '1'; b2 <= x"11"; b3 <= 5; b4 <= '1';
    r1 <= '1'; r2 <= x"22"; r4 <= '1';
    wait for 1 ns;
    b1 <= null; b2 <= null; b3 <= null; b4 <= null;
    r1 <= null; r2 <= null after 1 ns; r4 <= null;
    wait for 1 ns;
    b1 <= '1' after 1 ns;
    wait for 2 ns;
    b1 <= null after 1 ns;
    b4 <= 'L';
    wait for 1 ns;
    b4 <= null after 1 ns;
    wait;
  end process;
  first : process is
  begin
    two <= 10;
    wait for 2 ns;
    two <= null;
    wait for 2 ns;
    two <= 1;
    wait;
  end process;
  second : process is
  begin
    two <= 20;
    wait for 3 ns;
    two <= null;
    wait;
  end process;
  watch : process (b1, b2, b3, b4, r1, r2, r4, two) is
    variable v : bit_vector(0 to 7);
  begin
    v := b2;
    report time'image(now) & " b1=" & bit'image(b1) & " b2(3)=" & bit'image(v(3)) & bit'image(v(7)) & " b3=" & integer'image(b3) & " b4=" & std_logic'image(b4) & " r1=" & bit'image(r1) & " r2(2)=" & bit'image(r2(2)) & " r4=" & std_logic'image(r4) & " two=" & integer'image(two);
  end process;
end architecture;
