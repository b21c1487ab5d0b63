-- READ of a TIME takes a number and one of TIME's units (in any case), or a
-- unit alone; a word after the number that is no unit fails the read and
-- consumes nothing. WRITE of a TIME gives the exact multiple of the unit,
-- however large. One entity per case.
use std.textio.all;
entity time_read_units is
end time_read_units;
architecture a of time_read_units is
begin
  process
    variable l : line;
    variable t : time;
    variable good : boolean;
    type texts is array (1 to 10) of string(1 to 9);
    constant cases : texts := ("5 parsecs", "5 px     ", "12 s     ", "5 NS     ", "7 ns,    ",
                               "1.5 us   ", "5 ns_    ", "2 hr     ", "3 Min    ", "  40 fs  ");
  begin
    for i in cases'range loop
      l := new string'(cases(i));
      read(l, t, good);
      if good then
        report """" & cases(i) & """: " & time'image(t) & ", rest """ & l.all & """";
      else
        report """" & cases(i) & """: not read, rest """ & l.all & """";
      end if;
      deallocate(l);
    end loop;
    wait;
  end process;
end a;

use std.textio.all;
entity time_read_unknown_unit is
end time_read_unknown_unit;
architecture a of time_read_unknown_unit is
begin
  process
    variable l : line;
    variable t : time;
  begin
    l := new string'("4 ns");
    read(l, t);
    report "read " & time'image(t);
    l := new string'("5 px");
    read(l, t);
    report "FAILED: a time read with an unknown unit";
    wait;
  end process;
end a;

use std.textio.all;
entity time_write_exact is
end time_write_exact;
architecture a of time_write_exact is
begin
  process
    variable l : line;
  begin
    write(l, 999999 ns);
    write(l, string'(" | "));
    write(l, 1000000 ns);
    write(l, string'(" | "));
    write(l, 1387431 ns);
    write(l, string'(" | "));
    write(l, 2500 us, unit => us);
    write(l, string'(" | "));
    write(l, 1500 ps);
    write(l, string'(" | "));
    write(l, -5 ns);
    writeline(output, l);
    write(l, 123456789 ns, unit => ms);
    write(l, string'(" | "));
    write(l, 1 fs, unit => sec);
    write(l, string'(" | "));
    write(l, 20 ms, unit => sec);
    write(l, string'(" | "));
    write(l, 90 sec, unit => min);
    write(l, string'(" | "));
    write(l, 7200 sec, unit => hr);
    write(l, string'(" | "));
    write(l, 9223372036854775807 fs);
    writeline(output, l);
    write(l, 3 ns, right, 12);
    write(l, string'("|"));
    write(l, 3 ns, left, 12);
    write(l, string'("|"));
    write(l, 4 sec, right, 12, sec);
    write(l, string'("|"));
    write(l, 4 sec, left, 12, sec);
    write(l, string'("|"));
    writeline(output, l);
    wait;
  end process;
end a;
