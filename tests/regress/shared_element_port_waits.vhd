-- A process of a shared body waits on an in port whose actual is an element
-- of a vector together with other signals (a signal of the body, the
-- port's 'DELAYED): events of the vector's other elements do not wake it.
library ieee; use ieee.std_logic_1164.all;
entity shared_element_port_mon is port (b : in std_logic); end;
architecture rtl of shared_element_port_mon is
  signal z : std_logic := '0';
  signal bd : std_logic;
begin
  bd <= b'delayed(2 ns);
  q: process (b, z) begin
    report "q " & time'image(now) & " " & std_logic'image(b);
  end process;
  d: process (b, bd) begin
    report "d " & time'image(now) & " " & std_logic'image(b) & " " & std_logic'image(bd);
  end process;
  dd: process (b, b'delayed(1 ns)) begin
    report "dd " & time'image(now) & " " & std_logic'image(b) & " " & std_logic'image(b'delayed(1 ns));
  end process;
end;

library ieee; use ieee.std_logic_1164.all;
entity shared_element_port_waits is end;
architecture a of shared_element_port_waits is
  signal v : std_logic_vector(2 downto 0) := "000";
begin
  v <= "010" after 10 ns, "110" after 20 ns, "100" after 30 ns;
  u: entity work.shared_element_port_mon port map (v(2));
end;
