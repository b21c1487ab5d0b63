-- Two instances of a body shared under -D1 drive one resolved signal through
-- their out ports; each also keeps a resolved signal of its own. The output
-- equals the -fn elaboration's.
package wired is
  function any_high (drivers : bit_vector) return bit;
  subtype wbit is any_high bit;
  type wbit_vector is array (natural range <>) of wbit;
end wired;
package body wired is
  function any_high (drivers : bit_vector) return bit is
  begin
    for i in drivers'range loop
      if drivers(i) = '1' then
        return '1';
      end if;
    end loop;
    return '0';
  end any_high;
end wired;
use work.wired.all;
entity driver is
  generic (rise : time := 1 ns);
  port (a : in bit; y : out wbit; z : out bit);
end driver;
architecture rtl of driver is
  signal local_bus : wbit;
begin
  local_bus <= a after rise;
  y <= local_bus;
  z <= local_bus;
end rtl;
use work.wired.all;
entity shared_resolved is
end shared_resolved;
architecture top of shared_resolved is
  component driver
    generic (rise : time := 1 ns);
    port (a : in bit; y : out wbit; z : out bit);
  end component;
  for all : driver use entity work.driver(rtl);
  signal a1, a2 : bit := '0';
  signal shared_line : wbit;
  signal zs : bit_vector(0 to 1);
begin
  d1 : driver generic map (rise => 1 ns) port map (a => a1, y => shared_line, z => zs(0));
  d2 : driver generic map (rise => 5 ns) port map (a => a2, y => shared_line, z => zs(1));
  a1 <= '1' after 20 ns, '0' after 30 ns;
  a2 <= '1' after 40 ns;
  show : process (shared_line, zs)
  begin
    report "line " & bit'image(shared_line) & " z " & bit'image(zs(0)) & bit'image(zs(1));
  end process;
end top;
