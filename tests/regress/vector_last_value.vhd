-- The last value of a composite signal is its whole value before its last
-- event: the elements that had an event at that time give their last
-- values, the others their current ones (two delta cycles at the same time
-- count as one time). An element's own last value stays its own. Read
-- directly, through an in port and through a signal formal.
library ieee;
use ieee.std_logic_1164.all;

package lv_text is
  subtype nibble is std_logic_vector(3 downto 0);
  function str(s : std_logic_vector) return string;
  function str(s : bit_vector) return string;
  procedure show(constant tag : string; signal s : in nibble);
end lv_text;

package body lv_text is
  function str(s : std_logic_vector) return string is
    variable res : string(1 to s'length);
    variable k : integer := 1;
  begin
    for i in s'range loop
      res(k) := std_logic'image(s(i))(2);
      k := k + 1;
    end loop;
    return res;
  end str;

  function str(s : bit_vector) return string is
    variable res : string(1 to s'length);
    variable k : integer := 1;
  begin
    for i in s'range loop
      res(k) := bit'image(s(i))(2);
      k := k + 1;
    end loop;
    return res;
  end str;

  procedure show(constant tag : string; signal s : in nibble) is
  begin
    report tag & " formal last=" & str(s'last_value);
  end show;
end lv_text;

library ieee;
use ieee.std_logic_1164.all;
use work.lv_text.all;

entity lv_port is
  port (p : in std_logic_vector(3 downto 0); probe : in bit);
end lv_port;

architecture a of lv_port is
begin
  process (probe)
  begin
    if probe = '1' then
      report "port last=" & str(p'last_value);
    end if;
  end process;
end a;

library ieee;
use ieee.std_logic_1164.all;
use work.lv_text.all;

entity vector_last_value is
end vector_last_value;

architecture bench of vector_last_value is
  signal v : std_logic_vector(3 downto 0) := "0000";
  signal b : bit_vector(0 to 3) := "0000";
  type rec is record
    x : bit;
    y : integer;
    z : bit;
  end record;
  signal r : rec := ('0', 0, '0');
  signal probe : bit := '0';
begin
  u : entity work.lv_port port map (p => v, probe => probe);

  process
    variable rv : rec;
  begin
    report "v=" & str(v'last_value) & " b=" & str(b'last_value);
    wait for 1 ns;
    v(0) <= '1';
    b(3) <= '1';
    r.x <= '1';
    wait for 1 ns;
    v(2) <= '1';
    b(1) <= '1';
    r.y <= 5;
    wait for 0 ns;
    v(3) <= '1';
    b(0) <= '1';
    wait for 0 ns;
    rv := r'last_value;
    report "v=" & str(v'last_value) & " v(0)=" & std_logic'image(v(0)'last_value) &
      " v(3)=" & std_logic'image(v(3)'last_value);
    report "b=" & str(b'last_value) & " b(1)=" & bit'image(b(1)'last_value);
    report "r=" & bit'image(rv.x) & integer'image(rv.y) & bit'image(rv.z);
    show("2 ns", v);
    probe <= '1';
    wait for 1 ns;
    v(1) <= 'Z';
    r.z <= '1';
    probe <= '0';
    wait for 0 ns;
    rv := r'last_value;
    report "v=" & str(v'last_value) & " v(1)=" & std_logic'image(v(1)'last_value);
    report "r=" & bit'image(rv.x) & integer'image(rv.y) & bit'image(rv.z);
    show("3 ns", v);
    probe <= '1';
    wait;
  end process;
end bench;
