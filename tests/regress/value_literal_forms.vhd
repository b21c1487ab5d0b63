-- 'VALUE of literals of every form: integers with underscores, a base, an
-- exponent and a sign; reals; times with units in any letter case; a user
-- physical type with its primary and secondary units; 'VAL of it. Read in
-- a process, in architecture constants and from a generic.
entity value_literal_forms is
  generic (g_text : string := "16#1F#");
end entity;
architecture a of value_literal_forms is
  type dist is range 0 to 1000000000
    units
      um;
      mm = 1000 um;
      dm = 100 mm;
    end units;
  subtype short is dist range 0 um to 1 dm;
  constant k_int : integer := integer'value("2_500");
  constant k_based : integer := integer'value(g_text);
  constant k_time : time := time'value("3 US");
  constant k_dist : dist := dist'value("7 MM");
  constant k_val : dist := dist'val(12);
  signal s_text : string(1 to 6) := "8#777#";
begin
  process
    type texts is array (natural range <>) of string(1 to 8);
    constant ints : texts := ("1_000   ", "16#FF#  ", "56E2    ", "2#1010# ", " -0012  ", "8:17:   ",
                              "1E0     ", "+3      ", "16#f_f# ");
    constant times : texts := ("5 NS    ", "10 Ms   ", "2 Us    ", "7 fS    ", "1 sec   ", "1 MIN   ",
                               "1.5 ns  ", "ps      ", "2#11# ps");
    constant dists : texts := ("558 um  ", "2 mm    ", "3 DM    ", "1 Mm    ", "0 um    ", "mm      ",
                               "1.5 mm  ", "16#A# um");
    variable r : real;
    variable d : dist;
    variable n : integer := 5;
  begin
    for i in ints'range loop
      report ints(i) & " -> " & integer'image(integer'value(ints(i)));
    end loop;
    for i in times'range loop
      report times(i) & " -> " & time'image(time'value(times(i)));
    end loop;
    for i in dists'range loop
      report dists(i) & " -> " & dist'image(dist'value(dists(i)));
    end loop;
    r := real'value("1_0.5e-1");
    report "real " & boolean'image(r > 1.049 and r < 1.051);
    r := real'value("2#1.1#");
    report "based real " & boolean'image(r = 1.5);
    d := dist'val(n);
    report "val " & dist'image(d) & " " & dist'image(dist'val(7)) & " " & dist'image(dist'val(n * 1000));
    report "short " & short'image(short'value("50 mm"));
    report "constants " & integer'image(k_int) & " " & integer'image(k_based) & " " & time'image(k_time) & " "
      & dist'image(k_dist) & " " & dist'image(k_val);
    report "signal " & integer'image(integer'value(s_text));
    report "pos " & integer'image(dist'pos(dist'value("4 mm")));
    wait;
  end process;
  -- A process without variables calls the kernel on another stack layout.
  process
  begin
    wait for 1 ns;
    report "alone " & integer'image(integer'value("19E2")) & " " & time'image(time'value("2 Ns"));
    wait;
  end process;
end architecture;
