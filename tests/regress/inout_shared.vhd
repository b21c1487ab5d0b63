-- An inout port driven by a process of its instance and read there: the
-- instance's driver is resolved with the actual's other drivers, and the
-- port reads the resolved value; whole signals and elements as actuals,
-- bodies shared by the instances (-D1) or not.
library ieee; use ieee.std_logic_1164.all;
entity cell is
  generic (tell : boolean := false);
  port (b : inout std_logic; v : in std_logic);
end;
architecture a of cell is
begin
  process (v) begin
    b <= v;
  end process;
  process (b) begin
    if tell then
      report "b = " & std_logic'image(b);
    end if;
  end process;
end;
library ieee; use ieee.std_logic_1164.all;
entity inout_shared is end;
architecture a of inout_shared is
  signal bus1 : std_logic;
  signal vec : std_logic_vector(0 to 1);
  signal v1, v2 : std_logic := 'Z';
begin
  u1 : entity work.cell generic map (tell => true) port map (b => bus1, v => v1);
  u2 : entity work.cell port map (b => bus1, v => v2);
  u3 : entity work.cell port map (b => vec(0), v => v1);
  u4 : entity work.cell port map (b => vec(1), v => v2);
  bus1 <= 'H';
  vec <= "HL";
  process begin
    wait for 1 ns;
    report "bus = " & std_logic'image(bus1) & " vec = " & std_logic'image(vec(0)) & std_logic'image(vec(1));
    v1 <= '0';
    wait for 1 ns;
    report "bus = " & std_logic'image(bus1) & " vec = " & std_logic'image(vec(0)) & std_logic'image(vec(1));
    v2 <= '1';
    wait for 1 ns;
    report "bus = " & std_logic'image(bus1) & " vec = " & std_logic'image(vec(0)) & std_logic'image(vec(1));
    v1 <= 'Z';
    wait for 1 ns;
    report "bus = " & std_logic'image(bus1) & " vec = " & std_logic'image(vec(0)) & std_logic'image(vec(1));
    wait;
  end process;
end;
