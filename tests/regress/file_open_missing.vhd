-- FILE_OPEN without a status on a file that cannot be opened reports the
-- open failure; the run halts and the process ends at the call.
use std.textio.all;
entity file_open_missing is
end file_open_missing;
architecture a of file_open_missing is
begin
  process
    file f : text;
  begin
    report "opening";
    file_open(f, "/no/such/dir/input.txt", read_mode);
    report "FAILED: the process ran past its error";
    wait;
  end process;
end a;
