-- Processes of instances that drive their out or inout port through a
-- loop index (o(j) <= ...) drive the port, the part of the actual it is
-- associated with, and nothing else of the actual: two instances on two
-- parts of one signal each give their part its value, resolved or not.
library ieee;
use ieee.std_logic_1164.all;
package loop_types is
  type word_array is array (natural range <>) of std_logic_vector(3 downto 0);
  type grid is array (0 to 1, 0 to 1) of bit;
  type grid_array is array (natural range <>) of grid;
  type pair is record
    a : bit;
    b : integer;
  end record;
  type pair_array is array (natural range <>) of pair;
end loop_types;

library ieee;
use ieee.std_logic_1164.all;
entity logic_source is
  generic (v : std_logic);
  port (o : out std_logic_vector(0 to 1));
end logic_source;
architecture a of logic_source is
begin
  process
  begin
    for j in 0 to 1 loop
      o(j) <= v;
    end loop;
    wait;
  end process;
end a;

entity bit_source is
  generic (v : bit);
  port (o : out bit_vector(1 downto 0));
end bit_source;
architecture a of bit_source is
begin
  process
  begin
    for j in o'range loop
      o(j) <= v;
    end loop;
    wait;
  end process;
end a;

library ieee;
use ieee.std_logic_1164.all;
entity inout_source is
  generic (v : std_logic);
  port (io : inout std_logic_vector(0 to 1));
end inout_source;
architecture a of inout_source is
begin
  process
  begin
    for j in 0 to 1 loop
      io(j) <= v;
    end loop;
    wait;
  end process;
end a;

library ieee;
use ieee.std_logic_1164.all;
use work.loop_types.all;
entity word_source is
  generic (v : std_logic);
  port (o : out word_array(0 to 1));
end word_source;
architecture a of word_source is
begin
  process
  begin
    for j in 0 to 1 loop
      for k in 0 to 3 loop
        o(j)(k) <= v;
      end loop;
    end loop;
    wait;
  end process;
end a;

use work.loop_types.all;
entity grid_source is
  generic (v : bit);
  port (o : out grid);
end grid_source;
architecture a of grid_source is
begin
  process
  begin
    for j in 0 to 1 loop
      o(j, 0) <= v;
      o(j, 1) <= not v;
    end loop;
    wait;
  end process;
end a;

use work.loop_types.all;
entity pair_source is
  generic (v : integer);
  port (o : out pair_array(0 to 1));
end pair_source;
architecture a of pair_source is
begin
  process
  begin
    for j in 0 to 1 loop
      o(j).a <= '1';
      o(j).b <= v + j;
    end loop;
    wait;
  end process;
end a;

library ieee;
use ieee.std_logic_1164.all;
use work.loop_types.all;
entity loop_index_port_drivers is
end loop_index_port_drivers;

architecture a of loop_index_port_drivers is
  signal s : std_logic_vector(0 to 3);
  signal b : bit_vector(3 downto 0);
  signal t : std_logic_vector(0 to 3);
  signal w : word_array(0 to 3);
  signal g : grid_array(0 to 1);
  signal p : pair_array(0 to 3);
  signal z : std_logic_vector(0 to 3);
  function image(x : std_logic_vector) return string is
    variable r : string(1 to x'length);
  begin
    for i in x'range loop
      r(i - x'low + 1) := std_logic'image(x(i))(2);
    end loop;
    return r;
  end image;
begin
  u0 : entity work.logic_source generic map ('0') port map (o => s(0 to 1));
  u1 : entity work.logic_source generic map ('1') port map (o => s(2 to 3));
  b0 : entity work.bit_source generic map ('1') port map (o => b(3 downto 2));
  b1 : entity work.bit_source generic map ('0') port map (o => b(1 downto 0));
  i0 : entity work.inout_source generic map ('1') port map (io => t(0 to 1));
  i1 : entity work.inout_source generic map ('Z') port map (io => t(2 to 3));
  w0 : entity work.word_source generic map ('1') port map (o => w(0 to 1));
  w1 : entity work.word_source generic map ('0') port map (o => w(2 to 3));
  g0 : entity work.grid_source generic map ('1') port map (o => g(0));
  g1 : entity work.grid_source generic map ('0') port map (o => g(1));
  p0 : entity work.pair_source generic map (10) port map (o => p(0 to 1));
  p1 : entity work.pair_source generic map (20) port map (o => p(2 to 3));
  -- In one architecture the longest static prefix of z(j) is z: the
  -- first process drives all of z, 'U' where it assigns nothing.
  process
  begin
    for j in 0 to 1 loop
      z(j) <= '1';
    end loop;
    wait;
  end process;
  process
  begin
    z(2) <= '0';
    z(3) <= '0';
    wait;
  end process;
  process
    variable line : string(1 to 8);
  begin
    wait for 1 ns;
    report "s=" & image(s);
    for i in b'range loop
      line(4 - i) := bit'image(b(i))(2);
    end loop;
    report "b=" & line(1 to 4);
    report "t=" & image(t);
    report "z=" & image(z);
    report "w=" & image(w(0)) & " " & image(w(1)) & " " & image(w(2)) & " " & image(w(3));
    for k in 0 to 1 loop
      for i in 0 to 1 loop
        for j in 0 to 1 loop
          line(4 * k + 2 * i + j + 1) := bit'image(g(k)(i, j))(2);
        end loop;
      end loop;
    end loop;
    report "g=" & line;
    for i in p'range loop
      report "p(" & integer'image(i) & ")=" & bit'image(p(i).a) & integer'image(p(i).b);
    end loop;
    wait;
  end process;
end a;
