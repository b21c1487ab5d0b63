-- A run-time error inside a subprogram of a package of another file names
-- the file and line of the failing statement.
use work.rp_pkg.all;
entity rp_index_bench is
end rp_index_bench;

architecture a of rp_index_bench is
  signal n : integer := 1;
begin
  process
  begin
    report "pick " & bit'image(pick("0110", n));
    n <= 9;
    wait for 1 ns;
    report "pick " & bit'image(pick("0110", n));
    wait;
  end process;
end a;

use work.rp_pkg.all;
entity rp_divide_bench is
end rp_divide_bench;

architecture a of rp_divide_bench is
  signal d : integer := 2;
begin
  process
  begin
    report "ratio " & integer'image(ratio(8, d));
    d <= 0;
    wait for 1 ns;
    report "ratio " & integer'image(ratio(8, d));
    wait;
  end process;
end a;
