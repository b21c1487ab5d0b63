-- The implicit WRITE of a string to TEXTIO's TEXT writes its characters as
-- they are, beside the lines that WRITELINE writes; a file type of the
-- design named text is a file of strings like any other.
entity text_file_write is
end text_file_write;

architecture rtl of text_file_write is
begin
  own: block
    type text is file of string;
  begin
    process
      file f : text open write_mode is "own_text.tmp";
      variable s : string(1 to 3);
      variable n : natural;
    begin
      write(f, "abc");
      write(f, "de");
      file_close(f);
      file_open(f, "own_text.tmp", read_mode);
      read(f, s, n);
      report "own text: " & s & " of " & integer'image(n);
      read(f, s, n);
      report "own text: " & s(1 to n) & " of " & integer'image(n);
      wait;
    end process;
  end block;

  textio_text: process
    use std.textio.all;
    file t : text open write_mode is "written.txt";
    variable l : line;
  begin
    write(t, "abc");
    write(t, "de" & LF);
    write(t, "");
    write(l, string'("xyz"));
    writeline(t, l);
    wait;
  end process;
end rtl;
