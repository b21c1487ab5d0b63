-- Units whose bodies drive an inout or out port from two processes, the
-- port's actual a part (an element, a slice) of a resolved signal: each
-- driver starts from the port's default, or from its type's left value.
library ieee; use ieee.std_logic_1164.all;
entity spd_bit is
  generic (ID : integer);
  port (en : in std_logic; io : inout std_logic := '1');
end entity;
architecture rtl of spd_bit is
begin
  p1: process (en) begin
    if en = '1' then io <= '1'; else io <= 'Z'; end if;
  end process;
  p2: process (en) begin
    if en = '0' then io <= '0'; else io <= 'Z'; end if;
  end process;
  p3: process (io) begin
    report "bit" & integer'image(ID) & " io=" & std_logic'image(io);
  end process;
end architecture;

library ieee; use ieee.std_logic_1164.all;
entity spd_vec is
  generic (ID : integer);
  port (en : in std_logic; io : inout std_logic_vector(1 downto 0) := "10"; q : out std_logic_vector(1 downto 0));
end entity;
architecture rtl of spd_vec is
begin
  p1: process (en) begin
    if en = '1' then io <= "01"; q(1) <= '1'; else io <= "ZZ"; q(1) <= 'Z'; end if;
  end process;
  p2: process (en) begin
    if en = '0' then io(0) <= 'L'; q <= "00"; else io(0) <= 'Z'; q <= "ZZ"; end if;
  end process;
  p3: process (io) begin
    report "vec" & integer'image(ID) & " io=" & std_logic'image(io(1)) & std_logic'image(io(0));
  end process;
end architecture;

library ieee; use ieee.std_logic_1164.all;
entity shared_part_driver_starts is end;
architecture bench of shared_part_driver_starts is
  signal en : std_logic := '0';
  signal b : std_logic_vector(2 downto 0) := "ZZZ";
  signal w : std_logic_vector(5 downto 0) := (others => 'Z');
  signal z : std_logic_vector(3 downto 0) := (others => 'Z');
begin
  process begin
    en <= '1'; wait for 10 ns; en <= '0'; wait for 10 ns; en <= '1'; wait;
  end process;
  u1: entity work.spd_bit generic map (1) port map (en => en, io => b(1));
  u2: entity work.spd_bit generic map (2) port map (en => en, io => b(2));
  u3: entity work.spd_vec generic map (3) port map (en => en, io => w(4 downto 3), q => w(1 downto 0));
  u4: entity work.spd_vec generic map (4) port map (en => en, io => z(2 downto 1), q => open);
  b(2) <= 'H';
  process (b, w, z) begin
    report "b=" & std_logic'image(b(2)) & std_logic'image(b(1)) & std_logic'image(b(0))
      & " w=" & std_logic'image(w(5)) & std_logic'image(w(4)) & std_logic'image(w(3)) & std_logic'image(w(2))
      & std_logic'image(w(1)) & std_logic'image(w(0))
      & " z=" & std_logic'image(z(3)) & std_logic'image(z(2)) & std_logic'image(z(1)) & std_logic'image(z(0));
  end process;
end;
