-- TIME subtypes keep their bounds exactly in 64-bit counts of femtoseconds
-- (bounds past 2**53 fs included), in a package and an architecture, through
-- 'LEFT/'RIGHT/'LOW/'HIGH, downto ranges, ranges made of another's bounds, default values and subtype checks; integer literals of physical
-- values may pass INTEGER's 32 bits.
package time_ranges_pkg is
  subtype long_span is time range 1 ns to 10 sec + 1 fs;
  constant p_big : time := 514285714285710000 fs;
end package;

use work.time_ranges_pkg.all;
entity time_ranges is
  generic (g_limit : time := 10 sec + 3 fs);
end entity;

architecture a of time_ranges is
  subtype down_span is time range 20 sec + 7 fs downto 3 fs;
  subtype gen_span is time range 0 fs to g_limit;
  subtype rev_span is time range long_span'high downto long_span'low;
  subtype same_span is long_span range long_span'low to long_span'high - 1 fs;
  constant a_exp : time := 1E18 fs;
  constant a_based : time := 16#FFFF_FFFF_FF# fs;
  constant a_real_lit : time := 3000000000.5 ns;
  constant a_max : time := 9223372036854775807 fs;
  signal s_down : down_span;
begin
  process
    variable v : long_span;
    variable d : down_span;
    variable g : gen_span;
  begin
    report time'image(long_span'left) & " " & time'image(long_span'right) & " " &
           time'image(long_span'low) & " " & time'image(long_span'high);
    report time'image(down_span'left) & " " & time'image(down_span'right) & " " &
           time'image(down_span'low) & " " & time'image(down_span'high);
    report time'image(rev_span'left) & " " & time'image(rev_span'right) & " " &
           time'image(same_span'high);
    report time'image(v) & " " & time'image(d) & " " & time'image(s_down) & " " & time'image(g);
    v := long_span'high;
    d := down_span'high - 4 fs;
    g := g_limit;
    report time'image(v) & " " & time'image(d) & " " & time'image(g) & " " &
           time'image(gen_span'high);
    report time'image(p_big) & " " & time'image(a_exp) & " " & time'image(a_based) & " " &
           time'image(a_real_lit) & " " & time'image(a_max);
    report boolean'image(v = 10 sec + 1 fs) & " " & boolean'image(long_span'high > 10 sec);
    v := v - 1 fs;
    v := v + 1 fs;
    report "in range " & time'image(v);
    v := v + 1 fs;
    report "not reached";
    wait;
  end process;
end architecture;
