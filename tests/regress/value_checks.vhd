-- Values VHDL has no room for stop the design with the statement's line;
-- the process goes no further. One entity per check; value_checks_pass
-- runs the legal corner cases next to them.
entity check_qualified is
end check_qualified;
architecture rtl of check_qualified is
begin
  process
    variable v : integer;
    variable n : integer := 0;
  begin
    v := natural'(n);
    report "natural'(0) = " & integer'image(v);
    v := natural'(n - 1);
    report "FAILED: the process ran past its error, v = " & integer'image(v);
    wait;
  end process;
end rtl;

entity check_qualified_static is
end check_qualified_static;
architecture rtl of check_qualified_static is
begin
  process
    variable v : integer;
  begin
    wait for 1 ns;
    report "qualifying -1 as natural";
    v := natural'(-1);
    report "FAILED: the process ran past its error, v = " & integer'image(v);
    wait;
  end process;
end rtl;

entity check_succ_bit is
end check_succ_bit;
architecture rtl of check_succ_bit is
begin
  process
    variable b : bit := '0';
  begin
    b := bit'succ(b);
    report "bit'succ('0') = " & bit'image(b);
    b := bit'succ(b);
    report "FAILED: the process ran past its error, b = " & bit'image(b);
    wait;
  end process;
end rtl;

entity check_succ_enum is
end check_succ_enum;
architecture rtl of check_succ_enum is
  type state is (idle, run, done);
begin
  process
    variable s : state;
  begin
    s := state'succ(run);
    report "state'succ(run) = " & state'image(s);
    s := state'succ(done);
    report "FAILED: the process ran past its error, s = " & state'image(s);
    wait;
  end process;
end rtl;

entity check_leftof_downto is
end check_leftof_downto;
architecture rtl of check_leftof_downto is
  type state is (idle, run, done);
  -- Descending: 'LEFTOF is the successor, 'RIGHTOF the predecessor.
  subtype down is state range done downto idle;
  signal s : state := idle;
begin
  process
    variable v : state;
  begin
    v := down'leftof(s);
    report "down'leftof(idle) = " & state'image(v);
    v := down'rightof(done);
    report "down'rightof(done) = " & state'image(v);
    v := down'leftof(down'leftof(v));
    report "FAILED: the process ran past its error, v = " & state'image(v);
    wait;
  end process;
end rtl;

entity check_pred_integer is
end check_pred_integer;
architecture rtl of check_pred_integer is
  subtype down is integer range 10 downto 1;
begin
  process
    variable i : integer := integer'low + 1;
  begin
    i := integer'pred(i);
    report "integer'pred(integer'low + 1) = " & integer'image(i);
    report "down'leftof(integer'low) = " & integer'image(down'leftof(i));
    i := down'rightof(i);
    report "FAILED: the process ran past its error, i = " & integer'image(i);
    wait;
  end process;
end rtl;

entity check_real_natural is
end check_real_natural;
architecture rtl of check_real_natural is
  signal r : real := 0.25;
begin
  process
    variable v : integer;
  begin
    v := natural(r);
    report "natural(0.25) = " & integer'image(v);
    v := natural(r - 1.75);
    report "FAILED: the process ran past its error, v = " & integer'image(v);
    wait;
  end process;
end rtl;

entity check_integer_natural is
end check_integer_natural;
architecture rtl of check_integer_natural is
  subtype small is integer range 1 to 10;
begin
  process
    variable i : integer := 10;
    variable v : integer;
  begin
    v := small(i);
    report "small(10) = " & integer'image(v);
    v := small(i + 1);
    report "FAILED: the process ran past its error, v = " & integer'image(v);
    wait;
  end process;
end rtl;

entity check_real_overflow is
end check_real_overflow;
architecture rtl of check_real_overflow is
  signal big : real := real'high;
begin
  process
    variable v : real;
  begin
    wait for 1 ns;
    v := big * 0.5;
    report "half of real'high is finite";
    v := 2.0 * big;
    report "FAILED: the process ran past its error";
    wait;
  end process;
end rtl;

entity check_real_sum is
end check_real_sum;
architecture rtl of check_real_sum is
  signal big : real := real'high;
begin
  process
    variable v : real;
  begin
    wait for 1 ns;
    v := big - big;
    report "real'high - real'high is finite";
    v := big + big;
    report "FAILED: the process ran past its error";
    wait;
  end process;
end rtl;

entity check_real_quotient is
end check_real_quotient;
architecture rtl of check_real_quotient is
  signal big : real := real'high;
begin
  process
    variable v : real;
  begin
    wait for 1 ns;
    v := big / 2.0;
    report "real'high / 2.0 is finite";
    v := (-big) / 0.5;
    report "FAILED: the process ran past its error";
    wait;
  end process;
end rtl;

entity check_time_subtype is
end check_time_subtype;
architecture rtl of check_time_subtype is
  subtype short_time is time range 0 ns to 10 ns;
  signal d : time := 5 ns;
begin
  process
    variable t : short_time;
  begin
    t := d * 2;
    report "t = " & time'image(t);
    t := d * 3;
    report "FAILED: the process ran past its error, t = " & time'image(t);
    wait;
  end process;
end rtl;

entity check_delay_length is
end check_delay_length;
architecture rtl of check_delay_length is
  signal s : delay_length;
  signal d : time := 0 ns;
begin
  process
  begin
    s <= d;
    report "assigned 0 ns";
    s <= d - 1 fs;
    report "FAILED: the process ran past its error";
    wait;
  end process;
end rtl;

entity check_missing_return is
end check_missing_return;
architecture rtl of check_missing_return is
  function sign_of(x : integer) return integer is
  begin
    if x > 0 then
      return 1;
    elsif x < 0 then
      return -1;
    end if;
  end sign_of;
  signal zero : integer := 0;
begin
  process
    variable v : integer;
  begin
    v := sign_of(5);
    report "sign_of(5) = " & integer'image(v);
    v := sign_of(zero);
    report "FAILED: the process ran past its error, v = " & integer'image(v);
    wait;
  end process;
end rtl;

entity value_checks_pass is
end value_checks_pass;
architecture rtl of value_checks_pass is
  type state is (idle, run, done);
  subtype down_state is state range done downto idle;
  subtype down is integer range 10 downto 1;
  subtype short_time is time range 0 ns to 10 ns;
  type word is array (7 downto 0) of bit;
  function classify(x : integer) return integer is
  begin
    if x < 0 then
      return -1;
    elsif x = 0 then
      return 0;
    else
      return 1;
    end if;
  end classify;
  function parity(b : bit) return integer is
  begin
    case b is
      when '0' => return 0;
      when '1' => return 1;
    end case;
  end parity;
  function first_set(w : word) return integer is
  begin
    for k in w'range loop
      if w(k) = '1' then
        return k;
      end if;
    end loop;
    return -1;
  end first_set;
  signal low : integer := integer'low;
  signal minus_one : integer := -1;
  signal r : real := -0.25;
  signal big : real := real'high;
begin
  process
    variable n : natural := 0;
    variable i : integer := integer'high - 1;
    variable s : state := run;
    variable t : short_time := 10 ns;
    variable w : word := "00101100";
    variable b : bit := '0';
    variable count : integer := 0;
  begin
    for k in 1 to 0 loop
      count := count + 1;
    end loop;
    for k in n - 1 downto 0 loop
      count := count + 1;
    end loop;
    report "null ranges ran " & integer'image(count) & " times";
    report "integer'low mod -1 = " & integer'image(low mod minus_one);
    report "integer'low rem -1 = " & integer'image(low rem minus_one);
    report "w(5 downto 2) = " & bit'image(w(5)) & bit'image(w(4)) & bit'image(w(3)) & bit'image(w(2));
    w(3 downto 0) := w(7 downto 4);
    report "first set bit: " & integer'image(first_set(w));
    report "state'succ(run) = " & state'image(state'succ(s));
    report "state'pred(run) = " & state'image(state'pred(s));
    report "down_state'leftof(run) = " & state'image(down_state'leftof(s));
    report "down_state'rightof(run) = " & state'image(down_state'rightof(s));
    report "integer'succ(integer'high - 1) = " & integer'image(integer'succ(i));
    report "down'leftof(9) = " & integer'image(down'leftof(9));
    report "down'rightof(9) = " & integer'image(down'rightof(9));
    report "bit'pred('1') = " & bit'image(bit'pred('1'));
    report "character'succ('a') = " & character'image(character'succ('a'));
    report "natural'(n) = " & integer'image(natural'(n));
    report "natural(-0.25) = " & integer'image(natural(r));
    report "positive(1.25) = " & integer'image(positive(r + 1.5));
    report "real'high / 3.0 > 0.0: " & boolean'image(big / 3.0 > 0.0);
    t := t - 10 ns;
    report "short_time at both bounds: " & time'image(t + 10 ns) & " and " & time'image(t);
    report "classify: " & integer'image(classify(-3)) & integer'image(classify(0)) & integer'image(classify(3));
    report "parity: " & integer'image(parity(b)) & integer'image(parity('1'));
    wait;
  end process;
end rtl;

entity check_time_parameter is
end check_time_parameter;
architecture rtl of check_time_parameter is
  subtype short_time is time range 0 ns to 10 ns;
  procedure show(t : short_time) is
  begin
    report "got " & time'image(t);
  end show;
  signal d : time := 10 ns;
begin
  process
  begin
    show(d);
    show(d + 1 fs);
    report "FAILED: the process ran past its error";
    wait;
  end process;
end rtl;
