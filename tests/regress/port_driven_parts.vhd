-- An out port whose subtype is narrower than its actual's drives a part of
-- a signal or a resolved signal, which other drivers share: what the port
-- drives is checked against the port's subtype where it is assigned.
package integer_resolution is
  type integers is array (natural range <>) of integer;
  function biggest(v : integers) return integer;
  subtype resolved_integer is biggest integer;
end integer_resolution;
package body integer_resolution is
  function biggest(v : integers) return integer is
    variable r : integer := integer'low;
  begin
    for i in v'range loop
      if v(i) > r then
        r := v(i);
      end if;
    end loop;
    return r;
  end biggest;
end integer_resolution;

entity bounded_writer is
  generic (first, last : integer);
  port (q : out integer range 0 to 10 := 0);
end bounded_writer;
architecture rtl of bounded_writer is
begin
  process
  begin
    q <= first;
    wait for 1 ns;
    q <= last;
    wait;
  end process;
end rtl;

use work.integer_resolution.all;
entity port_driven_part is
  generic (last : integer := 11);
end port_driven_part;
architecture rtl of port_driven_part is
  signal s : integers(0 to 1) := (0, 0);
begin
  u : entity work.bounded_writer generic map (first => 5, last => last) port map (q => s(1));
  process (s)
  begin
    report "part sees " & integer'image(s(1));
  end process;
end rtl;

use work.integer_resolution.all;
entity port_driven_resolved is
  generic (last : integer := 11);
end port_driven_resolved;
architecture rtl of port_driven_resolved is
  signal s : resolved_integer;
begin
  u : entity work.bounded_writer generic map (first => 5, last => last) port map (q => s);
  s <= 3;
  process (s)
  begin
    report "resolved sees " & integer'image(s);
  end process;
end rtl;

entity port_driven_pass is
end port_driven_pass;
architecture rtl of port_driven_pass is
begin
  part : entity work.port_driven_part generic map (last => 10);
  resolved : entity work.port_driven_resolved generic map (last => 10);
end rtl;
