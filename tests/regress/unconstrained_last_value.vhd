-- The last value of a signal formal of an unconstrained array type: the
-- whole value before the last event of the actual (elements changed at
-- other times give their current values), also an element's own last
-- value by the formal's element and by indexing the last value.
library ieee;
use ieee.std_logic_1164.all;

package ulv_text is
  function str(s : std_logic_vector) return string;
  function str(s : bit_vector) return string;
  procedure show(constant tag : string; signal s : in bit_vector);
  procedure show(constant tag : string; signal s : in std_logic_vector; k : integer);
end ulv_text;

package body ulv_text is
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

  procedure show(constant tag : string; signal s : in bit_vector) is
  begin
    report tag & " bv last=" & str(s'last_value) & " now=" & str(s);
  end show;

  procedure show(constant tag : string; signal s : in std_logic_vector; k : integer) is
  begin
    report tag & " slv last=" & str(s'last_value) & " now=" & str(s) &
      " s'last_value(k)=" & std_logic'image(s'last_value(k)) &
      " s(2)'last_value=" & std_logic'image(s(2)'last_value);
  end show;
end ulv_text;

library ieee;
use ieee.std_logic_1164.all;
use work.ulv_text.all;

entity ulv_port is
  port (p : in std_logic_vector(5 downto 0); q : in bit_vector(0 to 2); probe : in bit);
end ulv_port;

architecture a of ulv_port is
begin
  process (probe)
  begin
    if probe = '1' then
      show("port", p, 2);
      show("port", q);
    end if;
  end process;
end a;

library ieee;
use ieee.std_logic_1164.all;
use work.ulv_text.all;

entity unconstrained_last_value is
end unconstrained_last_value;

architecture bench of unconstrained_last_value is
  signal v : std_logic_vector(5 downto 0) := "000000";
  signal b : bit_vector(0 to 2) := "000";
  signal probe : bit := '0';
begin
  u : entity work.ulv_port port map (p => v, q => b, probe => probe);

  process
  begin
    show("0 ns", b);
    show("0 ns", v, 0);
    wait for 1 ns;
    v(0) <= '1';
    v(2) <= 'H';
    b(2) <= '1';
    wait for 1 ns;
    v(4) <= '1';
    b(0) <= '1';
    wait for 0 ns;
    v(5) <= 'Z';
    wait for 0 ns;
    show("2 ns", b);
    show("2 ns", v, 2);
    show("2 ns", v, 4);
    probe <= '1';
    wait for 1 ns;
    v(2) <= 'L';
    b(1) <= '1';
    probe <= '0';
    wait for 0 ns;
    show("3 ns", b);
    show("3 ns", v, 2);
    probe <= '1';
    wait;
  end process;
end bench;
