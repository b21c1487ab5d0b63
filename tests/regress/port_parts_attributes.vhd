-- Signal attributes of an in port associated element by element: the port
-- is the same signal as its actuals, so each attribute reads all of them.
library ieee;
use ieee.std_logic_1164.all;
entity parts_monitor is
  generic (T : time := 3 ns);
  port (tick : in bit; s : in std_logic_vector(3 downto 0));
end entity;
architecture rtl of parts_monitor is
  signal tx : bit;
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
begin
  observe: process (tick)
  begin
    report time'image(now) & " ev=" & boolean'image(s'event) & " act=" & boolean'image(s'active)
      & " last_event=" & time'image(s'last_event) & " last_active=" & time'image(s'last_active)
      & " quiet=" & boolean'image(s'quiet(T)) & " stable=" & boolean'image(s'stable(T))
      & " hi_ev=" & boolean'image(s(3)'event) & " lo_ev=" & boolean'image(s(1 downto 0)'event);
  end process;
  tx <= s'transaction;
  transactions: process
  begin
    wait on tx;
    -- The value 'TRANSACTION starts with is not defined.
    if now > 0 ns then
      report time'image(now) & " transaction";
    end if;
  end process;
  delayed: process
    variable d : std_logic_vector(3 downto 0);
  begin
    wait on s'delayed(T);
    d := s'delayed(T);
    -- Passed to a function as well.
    report time'image(now) & " delayed " & bits(d) & " " & bits(s'delayed(T));
  end process;
  stable: process
  begin
    wait on s'stable(T);
    -- Reported apart from the other processes of the same cycle.
    wait for 100 ps;
    report time'image(now) & " stable " & boolean'image(s'stable(T));
  end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all;
entity port_parts_attributes is end entity;
architecture a of port_parts_attributes is
  signal tick : bit;
  signal hi : std_logic := '0';
  signal lo : std_logic_vector(2 downto 0) := "000";
begin
  u: entity work.parts_monitor port map (tick => tick, s(3) => hi, s(2 downto 0) => lo);
  process
  begin
    wait for 5 ns; hi <= '1'; tick <= not tick;
    wait for 5 ns; lo <= "101"; tick <= not tick;
    wait for 1 ns; lo <= "101"; tick <= not tick;
    wait for 5 ns; tick <= not tick;
    wait for 1 ns; lo <= "111"; hi <= '0'; tick <= not tick;
    wait for 1 ns; tick <= not tick;
    wait;
  end process;
end architecture;
