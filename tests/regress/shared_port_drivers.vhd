-- A body shared under -D1 drives its out and inout ports from two
-- processes each; its two instances drive the same signals of the top,
-- which a process of the top drives too. Every driver of every instance
-- is resolved with the others; the inout port reads the resolved value.
-- The output equals the default elaboration's.
library ieee;
use ieee.std_logic_1164.all;
entity port_cell is
  generic (delay : time := 1 ns);
  port (en : in std_logic_vector(1 downto 0); y : out std_logic; io : inout std_logic);
end port_cell;
architecture rtl of port_cell is
begin
  first : process (en)
  begin
    if en(0) = '1' then
      y <= '0' after delay;
      io <= '1' after delay;
    else
      y <= 'Z' after delay;
      io <= 'Z' after delay;
    end if;
  end process;
  second : process (en)
  begin
    if en(1) = '1' then
      y <= '1' after delay;
      io <= 'L' after delay;
    else
      y <= 'Z' after delay;
      io <= 'Z' after delay;
    end if;
  end process;
  watch : process
  begin
    wait on io;
    report "cell " & time'image(delay) & " io " & std_logic'image(io);
  end process;
end rtl;

library ieee;
use ieee.std_logic_1164.all;
entity shared_port_drivers is
end shared_port_drivers;
architecture top of shared_port_drivers is
  signal en1, en2 : std_logic_vector(1 downto 0) := "00";
  signal y, io : std_logic;
begin
  c1 : entity work.port_cell generic map (delay => 1 ns) port map (en => en1, y => y, io => io);
  c2 : entity work.port_cell generic map (delay => 2 ns) port map (en => en2, y => y, io => io);
  io <= 'Z', 'H' after 50 ns;
  en1 <= "01" after 10 ns, "00" after 20 ns, "10" after 30 ns;
  en2 <= "10" after 15 ns, "00" after 25 ns, "01" after 40 ns;
  show : process
  begin
    wait on y;
    report "y " & std_logic'image(y);
  end process;
end top;
