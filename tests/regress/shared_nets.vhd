-- Instances of a body shared under -D1 inside an architecture that is itself
-- instantiated twice: the enclosing level stays a block of each instance and
-- the inner cells share their body; their ports are mapped to a port of the
-- enclosing block and to elements of its signals. Each run agrees with the
-- default elaboration's.
package wired is
  function any_high (drivers : bit_vector) return bit;
  subtype wbit is any_high bit;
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
entity leaf is
  generic (delay : time := 1 ns);
  port (a : in bit; y : out bit);
end leaf;

architecture rtl of leaf is
begin
  y <= not a after delay;
end rtl;

use work.wired.all;
entity pair is
  generic (delay : time := 1 ns);
  port (a : in bit; y : out bit_vector(1 downto 0); w : out bit);
end pair;

architecture rtl of pair is
  component leaf
    generic (delay : time := 1 ns);
    port (a : in bit; y : out bit);
  end component;
  for all : leaf use entity work.leaf(rtl);
  signal bus_line : wbit;
  signal inner : bit_vector(1 downto 0);
begin
  l0 : leaf generic map (delay => delay) port map (a => a, y => inner(0));
  l1 : leaf generic map (delay => 2 * delay) port map (a => inner(0), y => inner(1));
  y <= inner;
  bus_line <= a;
  bus_line <= inner(1);
  w <= bus_line;
end rtl;

entity shared_nets is
end shared_nets;

architecture top of shared_nets is
  component pair
    generic (delay : time := 1 ns);
    port (a : in bit; y : out bit_vector(1 downto 0); w : out bit);
  end component;
  for all : pair use entity work.pair(rtl);
  signal a : bit := '0';
  signal y : bit_vector(3 downto 0);
  signal w : bit_vector(1 to 2);
begin
  p1 : pair generic map (delay => 1 ns) port map (a => a, y => y(1 downto 0), w => w(1));
  p2 : pair generic map (delay => 3 ns) port map (a => a, y => y(3 downto 2), w => w(2));
  a <= '1' after 20 ns;
  show : process (y, w)
  begin
    report "y " & bit'image(y(3)) & bit'image(y(2)) & bit'image(y(1)) & bit'image(y(0)) & " w " & bit'image(w(1)) & bit'image(w(2));
  end process;
end top;
