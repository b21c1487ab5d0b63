-- Lines and arrays made by allocators keep their elements in the block of
-- the allocated object: WRITELINE, WRITE, READ and DEALLOCATE release or
-- grow them without freeing what was never allocated apart.
use std.textio.all;
entity allocated_lines is
end allocated_lines;
architecture a of allocated_lines is
begin
  process
    type bits_ptr is access bit_vector;
    variable l : line;
    variable b : bits_ptr := new bit_vector'("1111");
    variable c : bits_ptr := new bit_vector(1 to 4);
    variable i : integer;
  begin
    l := new string'("hello world");
    writeline(output, l);
    l := new string'("12 and");
    read(l, i);
    write(l, string'(" more"));
    write(l, i);
    writeline(output, l);
    l := new string'("freed whole");
    deallocate(l);
    assert l = null report "line not null after DEALLOCATE" severity error;
    assert b.all & c.all = "11110000" report "allocated arrays wrong" severity error;
    deallocate(b);
    deallocate(c);
    assert b = null and c = null report "arrays not null after DEALLOCATE" severity error;
    report "allocated lines checked";
    wait;
  end process;
end a;
