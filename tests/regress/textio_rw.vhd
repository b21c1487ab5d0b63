-- TEXTIO: integers, reals, times and strings written to a file, read back
-- line by line, and echoed to the standard output.
use std.textio.all;

entity textio_rw is
end textio_rw;

architecture a of textio_rw is
  -- A file formal: the caller's file.
  procedure emit(file f : text; n : integer) is
    variable l : line;
  begin
    write(l, string'("n="));
    write(l, n);
    writeline(f, l);
  end emit;

  -- A local file is opened by its declaration and closed on return.
  procedure note(text_to_keep : string) is
    file keep : text open append_mode is "kept.txt";
    variable l : line;
  begin
    write(l, text_to_keep);
    writeline(keep, l);
  end note;
begin
  process
    file data : text;
    variable l : line;
    variable i : integer;
    variable r : real;
    variable t : time;
    variable s : string(1 to 5);
    variable rest : string(1 to 6);
    variable good : boolean;
    variable count : integer := 0;
    variable status : file_open_status;
    file log : text open write_mode is "log.txt";
  begin
    file_open(data, "numbers.txt", write_mode);
    write(l, 42);
    write(l, ' ');
    write(l, -7, right, 6);
    writeline(data, l);
    write(l, 1.5);
    write(l, string'(" "));
    write(l, 2.25, left, 0, 2);
    writeline(data, l);
    write(l, 15 ns);
    write(l, ' ');
    write(l, 2 us, right, 0, ns);
    writeline(data, l);
    write(l, string'("hello world"));
    writeline(data, l);
    file_close(data);

    file_open(data, "numbers.txt", read_mode);
    readline(data, l);
    read(l, i);
    assert i = 42 report "first integer read back wrong" severity error;
    read(l, i);
    assert i = -7 report "second integer read back wrong" severity error;
    read(l, i, good);
    assert not good report "read past the end of a line succeeded" severity error;
    readline(data, l);
    read(l, r);
    assert r = 1.5 report "first real read back wrong" severity error;
    read(l, r, good);
    assert good and r = 2.25 report "second real read back wrong" severity error;
    readline(data, l);
    read(l, t);
    assert t = 15 ns report "first time read back wrong" severity error;
    read(l, t);
    assert t = 2 us report "second time read back wrong" severity error;
    readline(data, l);
    read(l, s);
    assert s = "hello" report "string read back wrong" severity error;
    assert not endline(l) report "line ended early" severity error;
    read(l, rest);
    assert rest = " world" and endline(l) report "rest of the line wrong" severity error;
    while not endfile(data) loop
      readline(data, l);
      count := count + 1;
    end loop;
    assert count = 0 report "lines after the last one" severity error;
    file_close(data);

    -- A file opened by its declaration, read back through FILE_OPEN with
    -- a status.
    write(l, string'("logged"));
    writeline(log, l);
    file_close(log);
    file_open(status, data, "log.txt", read_mode);
    assert status = open_ok report "log not opened" severity error;
    readline(data, l);
    read(l, rest);
    assert rest = "logged" report "log read back wrong" severity error;
    file_close(data);
    file_open(status, data, "no/such/file.txt", read_mode);
    assert status = name_error report "missing file opened" severity error;

    emit(output, 12);
    file_open(data, "kept.txt", write_mode);
    file_close(data);
    note("first");
    note("second");
    file_open(data, "kept.txt", read_mode);
    readline(data, l);
    read(l, rest, good);  -- shorter than rest: without GOOD an error
    assert not good and rest(1 to 5) = "first" report "first kept line wrong" severity error;
    readline(data, l);
    read(l, rest);
    assert rest = "second" report "second kept line wrong" severity error;
    file_close(data);

    write(l, string'("integer "));
    write(l, 42);
    write(l, string'(" real "));
    write(l, 1.5);
    write(l, string'(" time "));
    write(l, 15 ns);
    writeline(output, l);
    report "textio checked";
    wait;
  end process;
end a;
