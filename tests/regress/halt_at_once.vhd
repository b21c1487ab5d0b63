-- An error that a routine of the simulator detects stops the process at the
-- statement that failed: the message names the design's line (with a line
-- table), the run halts with exit status 1, and no statement after the
-- failed one runs, not even in a loop. One entity per error.
use std.textio.all;
entity halt_readline_loop is
end halt_readline_loop;
architecture rtl of halt_readline_loop is
begin
  process
    file data : text open read_mode is "textio_checks.dat";
    variable l : line;
    variable n : integer := 0;
  begin
    while true loop
      readline(data, l);
      n := n + 1;
      report "line " & integer'image(n);
    end loop;
  end process;
end rtl;

use std.textio.all;
entity halt_endfile_loop is
end halt_endfile_loop;
architecture rtl of halt_endfile_loop is
begin
  process
    file data : text;
    variable l : line;
  begin
    report "before the loop";
    while not endfile(data) loop
      report "FAILED: read from a file that is not open";
    end loop;
    report "FAILED: the process ran past its error";
    wait;
  end process;
end rtl;

use std.textio.all;
entity halt_readline_closed is
end halt_readline_closed;
architecture rtl of halt_readline_closed is
begin
  process
    file data : text;
    variable l : line;
  begin
    report "reading a file that is not open";
    readline(data, l);
    report "FAILED: the process ran past its error";
    wait;
  end process;
end rtl;

use std.textio.all;
entity halt_open_declared is
end halt_open_declared;
architecture rtl of halt_open_declared is
begin
  process
    procedure read_missing is
      file data : text open read_mode is "/no/such/dir/input.txt";
    begin
      report "FAILED: the procedure ran past its error";
    end procedure;
  begin
    report "calling a procedure whose file cannot be opened";
    read_missing;
    report "FAILED: the process ran past its error";
    wait;
  end process;
end rtl;

use std.textio.all;
entity halt_open_twice is
end halt_open_twice;
architecture rtl of halt_open_twice is
begin
  process
    file data : text;
  begin
    file_open(data, "textio_checks.dat", read_mode);
    report "opened once";
    file_open(data, "textio_checks.dat", read_mode);
    report "FAILED: the process ran past its error";
    wait;
  end process;
end rtl;

entity halt_value_text is
end halt_value_text;
architecture rtl of halt_value_text is
  signal text : string(1 to 3) := "1x2";
begin
  process
    variable i : integer;
  begin
    wait for 1 ns;
    i := integer'value(text);
    report "FAILED: the process ran past its error, i = " & integer'image(i);
    wait;
  end process;
end rtl;

entity halt_time_product is
end halt_time_product;
architecture rtl of halt_time_product is
  signal factor : real := 1.0e30;
begin
  process
    variable t : time := 1 ms;
  begin
    wait for 1 ns;
    for i in 1 to 3 loop
      t := t * factor;
      report "FAILED: the process ran past its error";
    end loop;
    wait;
  end process;
end rtl;

entity halt_negative_wait is
end halt_negative_wait;
architecture rtl of halt_negative_wait is
  signal d : time := -5 ns;
  signal s : bit;
begin
  process
  begin
    wait for 1 ns;
    report "waiting for a negative time";
    wait for d;
    report "FAILED: the process ran past its error";
    wait;
  end process;
end rtl;

entity halt_negative_wait_on is
end halt_negative_wait_on;
architecture rtl of halt_negative_wait_on is
  signal d : time := -5 ns;
  signal s : bit;
begin
  process
  begin
    wait for 1 ns;
    report "waiting on a signal for a negative time";
    wait on s until s = '1' for d;
    report "FAILED: the process ran past its error";
    wait;
  end process;
end rtl;

entity halt_deallocate_twice is
end halt_deallocate_twice;
architecture rtl of halt_deallocate_twice is
  type cell is record
    value : integer;
    next_cell : integer;
  end record;
  type cell_access is access cell;
begin
  process
    variable p, q : cell_access;
  begin
    p := new cell'(1, 2);
    q := p;
    deallocate(p);
    deallocate(p);
    report "the second deallocation of a null value does nothing";
    deallocate(q);
    report "FAILED: the process ran past its error";
    wait;
  end process;
end rtl;

entity halt_power_overflow is
end halt_power_overflow;
architecture rtl of halt_power_overflow is
  signal big : integer := 40;
begin
  process
    variable v : integer;
  begin
    wait for 1 ns;
    v := 2 ** (big - 10);
    report "2 ** 30 = " & integer'image(v);
    v := (-2) ** (big - 9);
    report "(-2) ** 31 = " & integer'image(v);
    v := (-1) ** (big + 1);
    report "(-1) ** 41 = " & integer'image(v);
    v := 2 ** big;
    report "FAILED: the process ran past its error, v = " & integer'image(v);
    wait;
  end process;
end rtl;

entity halt_negative_exponent is
end halt_negative_exponent;
architecture rtl of halt_negative_exponent is
  signal e : integer := -1;
begin
  process
    variable v : integer;
  begin
    wait for 1 ns;
    v := 1 ** e;
    report "FAILED: the process ran past its error, v = " & integer'image(v);
    wait;
  end process;
end rtl;
