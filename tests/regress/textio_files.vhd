-- TEXTIO end to end: lines from the standard input and from a data file
-- read with READLINE and READ, results written with WRITE and WRITELINE to
-- OUTPUT and to a file, a binary file of records written and read back, and
-- FILE_OPEN with a status and in APPEND_MODE.
use std.textio.all;

entity textio_files is
end textio_files;

architecture a of textio_files is
  type item is record
    id : integer;
    price : real;
    delay : time;
    used : boolean;
    code : bit_vector(0 to 3);
    mark : character;
  end record;
  type item_file is file of item;

  -- The rest of a line, quoted.
  procedure show_rest(variable o : inout line; variable l : inout line) is
  begin
    write(o, string'(" rest='"));
    if not endline(l) then
      write(o, l.all);
    end if;
    write(o, ''');
  end show_rest;
begin
  process
    file data : text open read_mode is "textio_files.dat";
    file result : text open write_mode is "result.txt";
    file log : text;
    file items : item_file;
    variable l, o : line;
    variable kind : character;
    variable good : boolean;
    variable b : bit;
    variable bv : bit_vector(1 to 4);
    variable bo : boolean;
    variable ch : character;
    variable i, quantity : integer;
    variable r, price, total : real;
    variable s : string(1 to 5);
    variable name : string(1 to 6);
    variable t : time;
    variable status : file_open_status;
    variable it : item;
    variable count : integer := 0;
  begin
    -- Orders from the standard input, one a line, up to its end.
    total := 0.0;
    while not endfile(input) loop
      readline(input, l);
      read(l, name);
      read(l, quantity);
      read(l, price);
      total := total + real(quantity) * price;
      write(o, name);
      write(o, quantity, right, 4);
      write(o, string'(" at "));
      write(o, price, right, 7, 2);
      writeline(output, o);
    end loop;
    write(o, string'("total "));
    write(o, total);
    writeline(output, o);
    write(o, string'("total "));
    write(o, total, left, 10, 3);
    write(o, '|');
    writeline(result, o);

    -- The READ table: each line of the data file names a kind, then the
    -- text to read a value of that kind from.
    while not endfile(data) loop
      readline(data, l);
      read(l, kind);
      write(o, kind);
      case kind is
        when 'b' => read(l, b, good); write(o, string'(" bit ")); write(o, b);
        when 'v' => read(l, bv, good); write(o, string'(" bits ")); write(o, bv);
        when 'o' => read(l, bo, good); write(o, string'(" boolean ")); write(o, bo);
        when 'c' => read(l, ch, good); write(o, string'(" character ")); write(o, ch);
        when 'i' => read(l, i, good); write(o, string'(" integer ")); write(o, i);
        when 'r' => read(l, r, good); write(o, string'(" real ")); write(o, r);
        when 's' => read(l, s, good); write(o, string'(" string ")); write(o, s);
        when 't' => read(l, t, good); write(o, string'(" time ")); write(o, t);
        when others => good := false;
      end case;
      write(o, string'(" good="));
      write(o, good);
      show_rest(o, l);
      writeline(output, o);
      b := '0'; bv := "0000"; bo := false; ch := '-'; i := 0; r := 0.0; s := "-----"; t := 0 ns;
    end loop;

    -- The WRITE table.
    write(o, 1.5); write(o, '|'); write(o, 2.0); write(o, '|'); write(o, -0.001); write(o, '|');
    write(o, 1.0e30); write(o, '|'); write(o, 123.456, right, 0, 3); write(o, '|');
    write(o, 1.5, right, 8, 2); write(o, '|'); write(o, 1.5, left, 8, 2); write(o, '|');
    write(o, 1.5, right, 10); write(o, '|'); write(o, 1.5, left, 10); write(o, '|');
    writeline(result, o);
    write(o, 42, right, 6); write(o, '|'); write(o, 42, left, 6); write(o, '|');
    write(o, -7, right, 1); write(o, '|'); write(o, string'("ab"), right, 5); write(o, '|');
    write(o, string'("ab"), left, 5); write(o, '|'); write(o, true, right, 6); write(o, '|');
    write(o, false, left, 7); write(o, '|'); write(o, bit'('1'), right, 3); write(o, '|');
    write(o, bit_vector'("1010"), left, 6); write(o, '|'); write(o, 'x', right, 3); write(o, '|');
    writeline(result, o);
    write(o, 1500 ps, right, 8, ns); write(o, '|'); write(o, 2 us, left, 10, ns); write(o, '|');
    write(o, 2 us); write(o, '|'); write(o, 1 ns, right, 0, ps); write(o, '|');
    write(o, 3 fs, right, 0, fs); write(o, '|'); write(o, 250 us, right, 0, ms); write(o, '|');
    write(o, 1500 ms, right, 0, sec); write(o, '|'); write(o, 1 hr, right, 0, fs); write(o, '|');
    write(o, 7 ns, right, 2, ns); write(o, '|');
    writeline(result, o);
    file_close(result);

    -- A binary file of records, written and read back.
    file_open(items, "items.bin", write_mode);
    for k in 1 to 3 loop
      it := (k, real(k) * 0.5, k * 1 ns, k mod 2 = 1, bit_vector'("0011") sll (k - 1), character'val(96 + k));
      write(items, it);
    end loop;
    file_close(items);
    file_open(items, "items.bin", read_mode);
    while not endfile(items) loop
      read(items, it);
      count := count + 1;
      write(o, it.id); write(o, ' '); write(o, it.price); write(o, ' '); write(o, it.delay);
      write(o, ' '); write(o, it.used); write(o, ' '); write(o, it.code); write(o, ' '); write(o, it.mark);
      writeline(output, o);
    end loop;
    file_close(items);
    assert count = 3 report "records read back: wrong count" severity error;

    -- FILE_OPEN with a status on a missing file, and APPEND_MODE, which
    -- creates a missing file and then adds to it.
    file_open(status, log, "missing.txt", read_mode);
    write(o, string'("missing: "));
    write(o, file_open_status'image(status));
    writeline(output, o);
    file_open(status, log, "appended.txt", append_mode);
    write(o, string'("append to a new file: "));
    write(o, file_open_status'image(status));
    writeline(output, o);
    write(o, string'("first"));
    writeline(log, o);
    file_close(log);
    file_open(log, "appended.txt", append_mode);
    write(o, string'("second"));
    writeline(log, o);
    file_close(log);
    report "textio files checked";
    wait;
  end process;
end a;
