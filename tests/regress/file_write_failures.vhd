-- Writes that the file refuses (a device that is always full) stop the
-- design: at the write that meets the refusal, at FILE_CLOSE, or at the end
-- of the run for what was still waiting to be written. One entity per case.
use std.textio.all;
entity write_full_text is
end write_full_text;
architecture a of write_full_text is
begin
  process
    file f : text open write_mode is "/dev/full";
    variable l : line;
  begin
    for i in 1 to 2000 loop
      write(l, string'("line "));
      write(l, i);
      writeline(f, l);
    end loop;
    report "FAILED: 2000 lines written to a full device";
    wait;
  end process;
end a;

entity write_full_binary is
end write_full_binary;
architecture a of write_full_binary is
  type integer_file is file of integer;
begin
  process
    file f : integer_file open write_mode is "/dev/full";
  begin
    for i in 1 to 3 loop
      write(f, i);
    end loop;
    report "three written, closing";
    file_close(f);
    report "FAILED: the close did not see the refusal";
    wait;
  end process;
end a;

use std.textio.all;
entity write_full_at_end is
end write_full_at_end;
architecture a of write_full_at_end is
begin
  process
    file f : text open write_mode is "/dev/full";
    variable l : line;
  begin
    write(l, string'("one line, never closed"));
    writeline(f, l);
    report "written";
    wait;
  end process;
end a;
