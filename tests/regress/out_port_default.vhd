-- The default of an out, inout or buffer port is the driving value the
-- port gives its actual: undriven, or as the initial value of the drivers
-- the block's processes have for it. Block ports and instance ports.
library ieee; use ieee.std_logic_1164.all;
entity drv is
  port (q : out std_logic := 'H'; n : out integer; m : inout integer := 3; k : buffer integer := 9;
        d : out bit := '1');
end;
architecture a of drv is
begin
  d <= '0' after 2 ns;
end;
library ieee; use ieee.std_logic_1164.all;
entity out_port_default is end;
architecture a of out_port_default is
  signal s, t : std_logic;
  signal r : std_logic := 'Z';
  signal i : integer := 5;
  signal j : integer := 6;
  signal l : integer := 7;
  signal b : bit;
begin
  blk : block
    port (p : out std_logic := '0');
    port map (p => s);
  begin
  end block;
  driven : block
    port (p : out std_logic := 'L');
    port map (p => r);
  begin
    p <= '1' after 1 ns;
  end block;
  r <= 'Z';
  u : entity work.drv port map (q => t, n => i, m => j, k => l, d => b);
  process begin
    report "s = " & std_logic'image(s) & " t = " & std_logic'image(t) & " r = " & std_logic'image(r) &
           " i = " & integer'image(i) & " j = " & integer'image(j) & " l = " & integer'image(l) &
           " b = " & bit'image(b);
    wait for 3 ns;
    report "r = " & std_logic'image(r) & " b = " & bit'image(b);
    wait;
  end process;
end;
