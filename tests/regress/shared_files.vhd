-- File objects of instances, declared in their architectures and
-- processes and named by string generics (associated by position and by
-- name): each instance opens its own files, also when instances share one
-- body (-D1).
use std.textio.all;
entity file_writer is
  generic (name : string; log_name : string; value : integer);
end;
architecture a of file_writer is
  file log : text open write_mode is log_name;
begin
  process
    file f : text open write_mode is name;
    variable l : line;
  begin
    write(l, value);
    writeline(f, l);
    file_close(f);
    write(l, string'("wrote ") & name);
    writeline(log, l);
    file_close(log);
    wait;
  end process;
end;
use std.textio.all;
entity file_reader is
  generic (name : string; tag : string; delay : time);
end;
architecture a of file_reader is
begin
  process
    file f : text;
    variable l : line;
    variable n : integer;
    variable text : string(1 to 13);
  begin
    wait for delay;
    file_open(f, name, read_mode);
    readline(f, l);
    read(l, n);
    file_close(f);
    file_open(f, "log_" & name, read_mode);
    readline(f, l);
    read(l, text);
    report tag & " read " & integer'image(n) & " from " & name & ", its log says " & text;
    wait;
  end process;
end;
entity shared_files is end;
architecture a of shared_files is
begin
  w1 : entity work.file_writer generic map ("one.txt", "log_one.txt", 91);
  w2 : entity work.file_writer generic map (value => 92, log_name => "log_two.txt", name => "two.txt");
  r1 : entity work.file_reader generic map ("one.txt", "r1", 1 ns);
  r2 : entity work.file_reader generic map (name => "two.txt", tag => "r2", delay => 2 ns);
end;
