-- DEALLOCATE of a TEXTIO line frees its characters and the line, and
-- leaves the variable null, ready for the next WRITE.
use std.textio.all;
entity deallocate_line is
end deallocate_line;
architecture a of deallocate_line is
begin
  process
    variable l : line;
  begin
    for i in 1 to 100 loop
      write(l, string'("some text to free"));
      deallocate(l);
    end loop;
    deallocate(l);
    write(l, 7);
    writeline(output, l);
    report "deallocated";
    wait;
  end process;
end a;
