-- Every run-time check on its in-range path: indexes, slices, lengths,
-- scalar ranges, integer arithmetic at INTEGER's limits, file and TEXTIO
-- operations that succeed, deep but finite recursion and many delta
-- cycles at one time. Nothing stops the design.
use std.textio.all;
entity run_time_checks_pass is
end run_time_checks_pass;

architecture rtl of run_time_checks_pass is
  type matrix is array (1 to 2, 1 to 3) of integer;
  subtype small is integer range 0 to 10;
  type color is (red, green, blue);
  subtype warm is color range red to green;
  type int_ptr is access integer;
  signal s : bit_vector(7 downto 0) := (others => '0');
  signal level : small := 10;
  signal deltas : natural := 0;

  function sum(v : bit_vector) return natural is
    variable n : natural := 0;
  begin
    for i in v'range loop
      if v(i) = '1' then
        n := n + 1;
      end if;
    end loop;
    return n;
  end sum;

  procedure fill(v : out bit_vector(0 to 3); b : in bit) is
  begin
    v := (others => b);
  end fill;

  function depth(n : natural) return natural is
  begin
    if n = 0 then
      return 0;
    end if;
    return depth(n - 1) + 1;
  end depth;

  function times_five(n : integer) return small is
  begin
    return n * 5;
  end times_five;
begin
  checks : process
    variable a : bit_vector(0 to 7) := "10110010";
    variable d : bit_vector(7 downto 4) := "0000";
    variable m : matrix := ((1, 2, 3), (4, 5, 6));
    variable four : bit_vector(0 to 3);
    variable one : bit_vector(0 to 0);
    variable k : integer := 2;
    variable v : small := 10;
    variable c : warm := color'val(1);
    variable u : real range 0.0 to 1.0 := 1.0;
    variable i : integer;
    variable p : int_ptr := new integer'(41);
    file data : text;
    variable l : line;
    variable good : boolean;
    variable r : real;
  begin
    -- Indexes and slices at the bounds; a null slice anywhere.
    a(k + 5) := '1';
    d(k + 5) := a(0);
    four := a(k + 2 to k + 5);
    four := a(k - 2 to 3);
    a(8 to 7) := a(100 to 99);
    i := m(k, k + 1) + sum(a(k to 7));
    report "indexes: " & integer'image(i) & " " & bit'image(d(7)) & " " & integer'image(sum(four));
    for j in a'range loop
      a(j) := not a(j);
    end loop;
    s(k + 5 downto k) <= a(0 to 5);
    s(0) <= a(7);
    one := (k + 5 => '1');
    four := (1 to k + 2 => one(0));
    four := (a(0), a(1), '1', '0');
    fill(four, '1');
    report "lengths: " & integer'image(sum(four)) & " " & bit'image(one(0));
    -- Scalar ranges at their bounds.
    v := k + 8;
    v := times_five(k);
    level <= k - 2;
    c := color'pred(c);
    u := u / 2.0;
    r := -1.0e9;
    i := integer(r * 2.0);
    report "ranges: " & integer'image(v) & " " & color'image(c) & " " & integer'image(i);
    -- Integer arithmetic at INTEGER's limits.
    i := integer'high - k + 2;
    i := integer'low + k - 2;
    i := -(integer'high - k + 2);
    i := abs (integer'low + k - 1);
    i := (integer'low / 2) * k;
    i := integer'low / (k - 4);
    i := integer'low / (k - 1);
    report "arithmetic: " & integer'image(i);
    i := 100 / k + p.all;
    deallocate(p);
    report "division and access: " & integer'image(i) & ", depth " & integer'image(depth(5000));
    -- Files and TEXTIO.
    file_open(data, "run_time_checks_pass.dat", read_mode);
    readline(data, l);
    read(l, i);
    read(l, i, good);
    read(l, r);
    report "read " & integer'image(i) & " " & boolean'image(good) & " " & integer'image(integer(r * 2.0));
    readline(data, l);
    read(l, i, good);
    report "good " & boolean'image(good) & ", at end " & boolean'image(endfile(data));
    file_close(data);
    wait for 1 ns;
    report "signals: " & integer'image(sum(s)) & " " & integer'image(level) & ", deltas " & integer'image(deltas);
    wait;
  end process;

  -- 9000 delta cycles at 0 ns: many, but not without end.
  counting : process (deltas)
  begin
    if deltas < 9000 then
      deltas <= deltas + 1;
    end if;
  end process;
end rtl;
