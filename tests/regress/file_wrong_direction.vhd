-- A file is read or written only in the direction it was opened for:
-- WRITELINE or WRITE on a file opened for reading, READLINE or READ on one
-- opened for writing stop the design at the call. One entity per case.
use std.textio.all;
entity writeline_read_mode is
end writeline_read_mode;
architecture a of writeline_read_mode is
begin
  process
    file f : text open read_mode is "file_wrong_direction.dat";
    variable l : line;
  begin
    l := new string'("x");
    writeline(f, l);
    report "FAILED: wrote to a file opened for reading";
    wait;
  end process;
end a;

use std.textio.all;
entity readline_write_mode is
end readline_write_mode;
architecture a of readline_write_mode is
begin
  process
    file f : text open write_mode is "out.txt";
    variable l : line;
  begin
    readline(f, l);
    report "FAILED: read from a file opened for writing";
    wait;
  end process;
end a;

use std.textio.all;
entity readline_append_mode is
end readline_append_mode;
architecture a of readline_append_mode is
begin
  process
    file f : text open append_mode is "file_wrong_direction.dat";
    variable l : line;
  begin
    readline(f, l);
    report "FAILED: read from a file opened for appending";
    wait;
  end process;
end a;

entity write_binary_read_mode is
end write_binary_read_mode;
architecture a of write_binary_read_mode is
  type integer_file is file of integer;
begin
  process
    file f : integer_file;
  begin
    file_open(f, "out.bin", write_mode);
    write(f, 1);
    file_close(f);
    file_open(f, "out.bin", read_mode);
    write(f, 5);
    report "FAILED: wrote to a file opened for reading";
    wait;
  end process;
end a;

entity read_binary_write_mode is
end read_binary_write_mode;
architecture a of read_binary_write_mode is
  type integer_file is file of integer;
begin
  process
    file f : integer_file open write_mode is "out.bin";
    variable i : integer;
  begin
    read(f, i);
    report "FAILED: read from a file opened for writing";
    wait;
  end process;
end a;
