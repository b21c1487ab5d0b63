-- ENDFILE(input) is true as soon as standard input holds no more lines: the
-- usual loop reads each line once, an empty line included, and none from an
-- empty input; a last line without a line end still counts.
use std.textio.all;
entity endfile_input is
end endfile_input;
architecture a of endfile_input is
begin
  process
    variable l : line;
    variable n : integer := 0;
  begin
    while not endfile(input) loop
      readline(input, l);
      n := n + 1;
      report "line " & integer'image(n) & ": """ & l.all & """";
    end loop;
    report "lines read: " & integer'image(n);
    assert endfile(input) report "FAILED: the end of input was forgotten";
    wait;
  end process;
end a;
