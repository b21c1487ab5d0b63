-- Drivers of disjoint parts of one signal in different places of the
-- hierarchy: an architecture drives the upper half of its out port itself
-- and passes the lower half to a child instance's out port, the bounds
-- read from a generic. Every element has one driver, so the unresolved
-- bit_vector needs no resolution; the std_logic_vector's elements each
-- resolve their one driver.
library ieee;
use ieee.std_logic_1164.all;
entity dd_leaf is
  generic (h : natural);
  port (i : in bit; o : out bit_vector(0 to h - 1);
        si : in std_logic; so : out std_logic_vector(0 to h - 1));
end entity;
architecture a of dd_leaf is
begin
  o <= (others => i);
  so <= (others => si);
end architecture;

library ieee;
use ieee.std_logic_1164.all;
entity dd_mid is
  generic (h : natural);
  port (i : in bit; o : out bit_vector(0 to 2*h - 1);
        si : in std_logic; so : out std_logic_vector(0 to 2*h - 1));
end entity;
architecture a of dd_mid is
begin
  o(h to 2*h-1) <= (others => not i);
  -- Two processes drive the upper half of so, element by element.
  p1 : process (si) is
  begin
    so(h to 2*h-2) <= (others => not si);
  end process;
  p2 : process (si) is
  begin
    so(2*h-1) <= 'H';
  end process;
  u : entity work.dd_leaf generic map (h => h)
    port map (i => i, o => o(0 to h-1), si => si, so => so(0 to h-1));
end architecture;

entity dd_pair is
  port (i : in bit; o : out bit_vector(0 to 1));
end entity;
architecture a of dd_pair is
begin
  o <= i & i;
end architecture;

library ieee;
use ieee.std_logic_1164.all;
entity disjoint_drivers is
end entity;
architecture a of disjoint_drivers is
  signal s : bit;
  signal v : bit_vector(0 to 3);
  signal w : bit_vector(0 to 5);
  signal ss : std_logic := '0';
  signal sv : std_logic_vector(0 to 3);
  signal sw : std_logic_vector(0 to 5);
  -- Disjoint slices in one architecture, by a process and an instance.
  signal x : bit_vector(0 to 3);
begin
  m2 : entity work.dd_mid generic map (h => 2) port map (i => s, o => v, si => ss, so => sv);
  m3 : entity work.dd_mid generic map (h => 3) port map (i => s, o => w, si => ss, so => sw);
  x(2 to 3) <= "01";
  ux : entity work.dd_pair port map (i => s, o => x(0 to 1));
  process is
    function image(b : bit_vector) return string is
      variable text : string(1 to b'length);
    begin
      for k in b'range loop
        text(k - b'left + 1) := bit'image(b(k))(2);
      end loop;
      return text;
    end function;
    function image(b : std_logic_vector) return string is
      variable text : string(1 to b'length);
    begin
      for k in b'range loop
        text(k - b'left + 1) := std_logic'image(b(k))(2);
      end loop;
      return text;
    end function;
  begin
    wait for 1 ns;
    report "v = " & image(v) & ", w = " & image(w) & ", x = " & image(x);
    report "sv = " & image(sv) & ", sw = " & image(sw);
    s <= '1';
    ss <= '1';
    wait for 1 ns;
    report "v = " & image(v) & ", w = " & image(w) & ", x = " & image(x);
    report "sv = " & image(sv) & ", sw = " & image(sw);
    wait;
  end process;
end architecture;
