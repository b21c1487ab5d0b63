-- hread and hwrite of std_logic_textio: a hexadecimal field read into a
-- std_logic_vector, with and without the GOOD flag, and written back.
library ieee;
use ieee.std_logic_1164.all;
use ieee.std_logic_textio.all;
use std.textio.all;

entity ieee_hread is
end ieee_hread;

architecture a of ieee_hread is
begin
  process
    variable l, o : line;
    variable v : std_logic_vector(15 downto 0);
    variable w : std_logic_vector(7 downto 0);
    variable ok : boolean;
  begin
    write(l, string'("a5C3 7f zz"));
    hread(l, v, ok);
    report "first ok = " & boolean'image(ok);
    hread(l, w);
    hwrite(o, v);
    write(o, ' ');
    hwrite(o, w);
    writeline(output, o);
    hread(l, w, ok);
    report "third ok = " & boolean'image(ok);
    wait;
  end process;
end a;
