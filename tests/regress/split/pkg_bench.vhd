-- Packages whose bodies were analysed from their own design files, one in
-- library utils, one in work.
library utils;
use utils.util.all;
use work.counter.all;
entity pkg_bench is end;
architecture a of pkg_bench is
begin
  process
    variable v : integer := 2;
  begin
    bump(v);
    report "f(2) = " & integer'image(f(2)) & ", bump(2) = " & integer'image(v) &
           ", offset = " & integer'image(offset) & ", scale = " & integer'image(scale) & ", next_of(3) = " & integer'image(next_of(3));
    wait;
  end process;
end;
