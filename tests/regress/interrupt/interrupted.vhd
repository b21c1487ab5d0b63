-- Reports, writes a line to a file, then blocks reading the FIFO "gate"
-- until the run is interrupted.
use std.textio.all;

entity interrupted is
end interrupted;

architecture run of interrupted is
begin
  process
    file gate, log : text;
    variable l : line;
  begin
    file_open(log, "written.txt", write_mode);
    write(l, string'("kept line"));
    writeline(log, l);
    report "before the gate";
    file_open(gate, "gate", read_mode);
    readline(gate, l);
    report "after the gate";
    wait;
  end process;
end run;
