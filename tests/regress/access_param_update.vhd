-- Updating the objects designated by access parameters of mode in.
use std.textio.all;
entity access_param_update is end;
architecture a of access_param_update is
  type cell;
  type cell_ptr is access cell;
  type cell is record
    value : integer;
    next_cell : cell_ptr;
  end record;
  procedure blank(variable msg : in line) is
  begin
    msg.all := (msg'range => '-');
    msg(1) := '+';
  end;
  procedure bump(variable p : in cell_ptr) is
  begin
    p.all.value := p.all.value + 1;
    p.value := p.value * 10;
  end;
begin
  process
    variable l : line := new string'("abcd");
    variable c : cell_ptr := new cell'(4, null);
  begin
    blank(l);
    bump(c);
    report l.all & " " & integer'image(c.value);
    wait;
  end process;
end;
