-- TIME divided by TIME is a universal integer, folded statically (package
-- and architecture constants, generic defaults and actuals, a signal's
-- initial value, an index range, a loop range) and computed at run time.
package time_quotients_pkg is
  constant period : time := 20 ns;
  constant ratio : integer := 100 ns / period;
end time_quotients_pkg;

use work.time_quotients_pkg.all;
entity time_quotients_sub is
  generic (n : integer := 1 us / period; t : time := 40 ns);
end time_quotients_sub;

architecture a of time_quotients_sub is
  constant k : integer := t / 10 ns;
begin
  process
  begin
    wait for t;
    report "sub n=" & integer'image(n) & " k=" & integer'image(k) & " t/ps=" & integer'image(t / 1 ps);
    wait;
  end process;
end a;

use work.time_quotients_pkg.all;
entity time_quotients is
end time_quotients;

architecture a of time_quotients is
  constant f : integer := 7;
  constant t3 : time := 3 ms;
  signal s : integer := 3 ms / 1 us;
  type arr is array (0 to 60 ns / period) of integer;
begin
  u1 : entity work.time_quotients_sub;
  u2 : entity work.time_quotients_sub generic map (n => f * (t3 / 1 ms), t => 90 ns);
  process
    variable v : arr;
    variable x : time := 100 ns;
    variable y : time := period;
    variable m : integer := 3;
  begin
    report "ratio=" & integer'image(ratio) & " s=" & integer'image(s) & " len=" & integer'image(v'length);
    report "static: " & integer'image(f * (t3 / 1 ms)) & " " & integer'image((-7 ns) / 2 ns) & " "
      & integer'image(1 hr / 1 sec) & " " & integer'image(999 ps / 1 ns) & " " & integer'image(2 sec / 3 ns);
    report "run time: " & integer'image(x / y) & " " & integer'image(f * (t3 / x)) & " "
      & integer'image((-x) / 30 ns) & " " & integer'image((x * m) / 7 ns);
    report "times: " & time'image(x / m) & " " & time'image(x * m + period / 4) & " " & time'image((x * 36000000) / 7);
    for i in 1 to 50 ns / period loop
      report "i=" & integer'image(i);
    end loop;
    wait;
  end process;
end a;
