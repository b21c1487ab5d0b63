-- File declarations whose logical names are computed: from a generic of each
-- instance, a function's result, and a procedure's parameter.
use std.textio.all;

entity name_logger is
  generic (name : string; lines : positive);
end;

architecture a of name_logger is
  function extension return string is
  begin
    return ".log";
  end;
  file log : text open write_mode is name & extension;
begin
  process
    variable l : line;
  begin
    for i in 1 to lines loop
      write(l, name & " line " & integer'image(i));
      writeline(log, l);
    end loop;
    wait;
  end process;
end;

use std.textio.all;

entity file_name_expressions is
  generic (base : string := "out");
end;

architecture a of file_name_expressions is
  procedure write_one(tag : string; value : integer) is
    file f : text open append_mode is base & "_" & tag & ".txt";
    variable l : line;
  begin
    write(l, tag & "=" & integer'image(value));
    writeline(f, l);
  end;
begin
  first : entity work.name_logger generic map (name => "first", lines => 1);
  second : entity work.name_logger generic map (name => base & "_second", lines => 2);

  process
    file numbers : text open write_mode is base & "_" & integer'image(3 * 7) & ".txt";
    variable l : line;
  begin
    write(l, string'("twenty-one"));
    writeline(numbers, l);
    write_one("a", 1);
    write_one("b", 2);
    write_one("a", 3);
    report "written";
    wait;
  end process;
end;
