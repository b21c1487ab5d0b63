-- Ports of a body that several processes drive, each associated with a part
-- of a signal: a resolved out port (one element per process), an unresolved
-- one, and a resolved inout port with another driver of the actual outside.
-- Under -D1 and -D0 -fn the two instances run one shared body, whose
-- drivers drive each instance's part of the actual.
library ieee;
use ieee.std_logic_1164.all;
entity spd_leaf is
  port (i : in std_logic; o : out std_logic_vector(1 downto 0); b : out bit_vector(0 to 1);
        io : inout std_logic_vector(0 to 1));
end entity;
architecture a of spd_leaf is
begin
  p1 : process (i) is
  begin
    o(0) <= i;
    b(0) <= to_bit(i);
    io(0) <= i;
  end process;
  p2 : process (i) is
  begin
    o(1) <= not i;
    b(1) <= not to_bit(i);
  end process;
  p3 : process (i) is
  begin
    io(1) <= 'L';
  end process;
end architecture;
library ieee;
use ieee.std_logic_1164.all;
entity shared_part_drivers is
end entity;
architecture a of shared_part_drivers is
  signal s : std_logic := '0';
  signal v : std_logic_vector(3 downto 0);
  signal w : bit_vector(0 to 3);
  signal x : std_logic_vector(0 to 4) := (others => 'Z');
begin
  u0 : entity work.spd_leaf port map (i => s, o => v(1 downto 0), b => w(2 to 3), io => x(0 to 1));
  u1 : entity work.spd_leaf port map (i => s, o => v(3 downto 2), b => w(0 to 1), io => x(2 to 3));
  x(1) <= 'H';
  process is
    function image(b : std_logic_vector) return string is
      variable text : string(1 to b'length);
      variable n : natural := 1;
    begin
      for k in b'range loop
        text(n) := std_logic'image(b(k))(2);
        n := n + 1;
      end loop;
      return text;
    end function;
    function image(b : bit_vector) return string is
      variable text : string(1 to b'length);
    begin
      for k in b'range loop
        text(k - b'left + 1) := bit'image(b(k))(2);
      end loop;
      return text;
    end function;
  begin
    wait for 1 ns;
    report "v = " & image(v) & ", w = " & image(w) & ", x = " & image(x);
    s <= '1';
    wait for 1 ns;
    report "v = " & image(v) & ", w = " & image(w) & ", x = " & image(x);
    wait;
  end process;
end architecture;
