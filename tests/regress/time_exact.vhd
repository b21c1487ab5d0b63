-- Static TIME values are folded exactly in 64-bit counts of femtoseconds:
-- in a package, an architecture and generics, with integer and real factors,
-- through 'POS, 'VAL and 'IMAGE, and as ordered waveform delays. A physical
-- type of the design's own folds exactly too.
package time_exact_pkg is
  constant p_sum : time := 10 sec + 1 fs;
  constant p_seventh : time := 1 hr / 7;
  type distance is range 0 to 2000000000
    units
      um;
      mm = 1000 um;
      m = 1000 mm;
      km = 1000 m;
    end units;
  constant p_far : distance := 2 km - 3 um;
end package;

use work.time_exact_pkg.all;
entity time_exact is
  generic (g_sum : time := 10 sec + 1 fs; g_step : time := 1 hr / 7;
           g_back : time := (10 sec + 1 fs) - 10 sec);
end entity;

architecture a of time_exact is
  constant a_back : time := (10 sec + 1 fs) - 10 sec;
  constant a_big : time := 2 hr + 3 ps;
  constant a_times : time := 7 * (1 hr / 7);
  constant a_abs : time := abs (-(10 sec + 1 fs));
  constant a_ratio : integer := (10 sec + 1 fs) / 1 sec;
  constant a_cmp : boolean := 10 sec + 1 fs > 10 sec;
  constant a_pos : integer := time'pos(1 hr / 7 - 514285 ms - 714285 ns);
  constant a_val : time := time'val(7) + 10 sec;
  constant a_succ : time := time'succ(10 sec);
  constant a_half : time := 0.5 * 1 fs;
  constant a_one_half : time := 1.5 * 1 fs;
  constant a_real : time := 1.5 * 1 ns;
  constant a_third : time := 10 ns * 0.333;
  constant a_milli : time := 1 hr * 1.0e-3;
  constant a_div_real : time := 1 ns / 2.9999;
  constant a_frac : time := 2.7 fs;
  constant a_km : distance := 2 km / 3;
  constant a_mm : distance := 1 mm * 0.3333337;
  constant a_um : distance := 2.5 um;
  constant a_image : string := time'image(10 sec + 1 fs);
  signal w : integer := 0;
begin
  w <= 1 after 10 sec, 2 after 10 sec + 1 fs;

  process
  begin
    report time'image(p_sum) & " " & time'image(p_seventh);
    report time'image(g_sum) & " " & time'image(g_step) & " " & time'image(g_back);
    report time'image(a_back) & " " & time'image(a_big) & " " & time'image(a_times) & " " & time'image(a_abs);
    report integer'image(a_ratio) & " " & boolean'image(a_cmp) & " " & integer'image(a_pos);
    report time'image(a_val) & " " & time'image(a_succ) & " " & a_image;
    report time'image(a_half) & " " & time'image(a_one_half) & " " & time'image(a_real) & " " &
           time'image(a_third) & " " & time'image(a_milli) & " " & time'image(a_div_real) & " " & time'image(a_frac);
    report distance'image(p_far) & " " & distance'image(a_km) & " " & distance'image(a_mm) & " " &
           distance'image(a_um);
    report time'image(1 hr / 7 * 7 - 1 hr) & " " & time'image(time'high);
    wait for 10 sec;
    report integer'image(w);
    wait for 1 fs;
    report integer'image(w) & " at " & time'image(now);
    wait;
  end process;
end architecture;
