-- File and TEXTIO operations that fail stop the design with the operation
-- named: READLINE past the end of a file, READ without GOOD that finds no
-- value of its type, and operations on a file that is not open. With GOOD
-- a READ that finds no value is no error. One entity per check.
use std.textio.all;
entity textio_readline_end is
end textio_readline_end;
architecture rtl of textio_readline_end is
begin
  process
    file data : text open read_mode is "textio_checks.dat";
    variable l : line;
  begin
    readline(data, l);
    readline(data, l);
    report "read both lines";
    readline(data, l);
    report "FAILED: the process ran past its error";
    wait;
  end process;
end rtl;

use std.textio.all;
entity textio_read_value is
end textio_read_value;
architecture rtl of textio_read_value is
begin
  process
    file data : text open read_mode is "textio_checks.dat";
    variable l : line;
    variable i : integer;
    variable good : boolean;
  begin
    readline(data, l);
    read(l, i);
    read(l, i, good);
    report "read " & integer'image(i) & ", good " & boolean'image(good);
    readline(data, l);
    read(l, i, good);
    report "good " & boolean'image(good) & " on abc";
    read(l, i);
    report "FAILED: the process ran past its error";
    wait;
  end process;
end rtl;

use std.textio.all;
entity textio_closed is
end textio_closed;
architecture rtl of textio_closed is
begin
  process
    file data : text;
    variable l : line;
  begin
    file_open(data, "textio_checks.dat", read_mode);
    report "open, at end: " & boolean'image(endfile(data));
    file_close(data);
    if endfile(data) then
      report "FAILED: the process ran past its error";
    end if;
    wait;
  end process;
end rtl;
