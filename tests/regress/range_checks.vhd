-- Scalar values outside their subtype and integer results outside INTEGER
-- stop the design with the place and line of the statement; the process
-- goes no further. One entity per check.
entity range_variable is
end range_variable;
architecture rtl of range_variable is
begin
  process
    subtype small is integer range 0 to 10;
    variable v : small;
    variable n : integer := 10;
  begin
    v := n;
    report "assigned 10";
    v := n + 15;
    report "not reached";
    wait;
  end process;
end rtl;

entity range_signal is
end range_signal;
architecture rtl of range_signal is
  signal s : natural;
begin
  process
    variable n : integer := 0;
  begin
    s <= n;
    report "assigned 0";
    s <= n - 1;
    report "not reached";
    wait;
  end process;
end rtl;

entity range_parameter is
end range_parameter;
architecture rtl of range_parameter is
  procedure show(x : in positive) is
  begin
    report "got " & integer'image(x);
  end show;
begin
  process
    variable n : integer := 1;
  begin
    show(n);
    show(n - 1);
    report "not reached";
    wait;
  end process;
end rtl;

entity range_real is
end range_real;
architecture rtl of range_real is
begin
  process
    subtype unit_interval is real range 0.0 to 1.0;
    variable u : unit_interval;
    variable r : real := 0.5;
  begin
    u := r * 2.0;
    report "assigned 1.0";
    u := r * 3.0;
    report "not reached";
    wait;
  end process;
end rtl;

entity range_enumeration is
end range_enumeration;
architecture rtl of range_enumeration is
  type color is (red, green, blue);
  subtype warm is color range red to green;
begin
  process
    variable c : warm;
    variable n : integer := 1;
  begin
    c := color'val(n);
    report "assigned green";
    -- 'SUCC itself makes no check: its result is checked where it goes.
    c := color'succ(c);
    report "not reached";
    wait;
  end process;
end rtl;

entity range_conversion is
end range_conversion;
architecture rtl of range_conversion is
begin
  process
    variable r : real := 1.0e9;
    variable i : integer;
  begin
    i := integer(r * 2.0);
    report "converted 2.0e9";
    i := integer(r * 3.0);
    report "not reached";
    wait;
  end process;
end rtl;

entity overflow_add is
end overflow_add;
architecture rtl of overflow_add is
begin
  process
    variable i : integer := integer'high - 1;
  begin
    i := i + 1;
    report "reached integer'high";
    i := i + 1;
    report "not reached";
    wait;
  end process;
end rtl;

entity overflow_multiply is
end overflow_multiply;
architecture rtl of overflow_multiply is
begin
  process
    variable i : integer := 46340;
    variable j : integer := 46341;
  begin
    i := i * i;
    report "46340 squared";
    i := j * j;
    report "not reached";
    wait;
  end process;
end rtl;

entity overflow_negate is
end overflow_negate;
architecture rtl of overflow_negate is
begin
  process
    variable i : integer := integer'low + 1;
  begin
    i := -i;
    report "negated integer'low + 1";
    i := integer'low;
    i := abs i;
    report "not reached";
    wait;
  end process;
end rtl;

entity range_out_parameter is
end range_out_parameter;
architecture rtl of range_out_parameter is
  procedure give(x : out integer; value : in integer) is
  begin
    x := value;
  end give;
begin
  process
    variable v : natural;
  begin
    give(v, 0);
    report "given 0";
    give(v, -1);
    report "not reached";
    wait;
  end process;
end rtl;

-- A declaration has no line of its own: the halt names line 0.
entity range_initial is
end range_initial;
architecture rtl of range_initial is
  subtype small is integer range 0 to 10;
  signal s : small := 10;
begin
  process
    variable v : small := 11;
  begin
    report "not reached";
    wait;
  end process;
end rtl;

entity range_val is
end range_val;
architecture rtl of range_val is
  type color is (red, green, blue);
begin
  process
    variable c : color;
    variable n : integer := 2;
  begin
    c := color'val(n);
    report "val 2 = " & color'image(c);
    c := color'val(n + 1);
    report "not reached";
    wait;
  end process;
end rtl;

entity range_return is
end range_return;
architecture rtl of range_return is
  subtype small is integer range 0 to 10;
  function scaled(x : integer) return small is
  begin
    return x * 5;
  end scaled;
begin
  process
    variable n : integer := 2;
    variable r : integer;
  begin
    r := scaled(n);
    report "got " & integer'image(r);
    r := scaled(n + 3);
    report "not reached";
    wait;
  end process;
end rtl;

-- A failing initial value of a subprogram's local names the body's first
-- statement; that of a block's signal names the block statement.
entity range_initial_local is
end range_initial_local;
architecture rtl of range_initial_local is
  subtype small is integer range 0 to 10;
  function tripled(x : integer) return integer is
    variable r : small := x * 3;
  begin
    return r;
  end tripled;
begin
  process
    variable n : integer := 3;
  begin
    report "got " & integer'image(tripled(n));
    report "got " & integer'image(tripled(n + 1));
    report "not reached";
    wait;
  end process;
end rtl;

entity range_initial_block is
end range_initial_block;
architecture rtl of range_initial_block is
  subtype small is integer range 0 to 10;
  function plus_one(x : integer) return integer is
  begin
    return x + 1;
  end plus_one;
begin
  inner : block
    signal s : small := plus_one(10);
  begin
    process
    begin
      report "not reached";
      wait;
    end process;
  end block;
end rtl;
