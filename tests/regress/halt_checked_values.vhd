-- Errors of values that generated code or the simulator checks: the object
-- of a null access passed on as an actual, a negative REAL converted to
-- NATURAL where a constant is elaborated, a negative delay in an after
-- clause. The run halts at the statement, and nothing after it runs. One
-- entity per error.
entity halt_null_string_actual is
end halt_null_string_actual;
architecture rtl of halt_null_string_actual is
  type str_ptr is access string;
  procedure show (constant s : in string) is
  begin
    report s;
  end procedure;
begin
  process
    variable x : str_ptr;
  begin
    report "passing x.all with x null";
    show(x.all);
    report "FAILED: no error for x.all with x null";
  end process;
end rtl;

entity halt_real_natural_constant is
end halt_real_natural_constant;
architecture rtl of halt_real_natural_constant is
  function m15 return real is
  begin
    return -1.5;
  end function;
  constant n : integer := natural(m15);
begin
  process
  begin
    report "FAILED: no range error, n = " & integer'image(n);
    wait;
  end process;
end rtl;

entity halt_real_natural_variable is
end halt_real_natural_variable;
architecture rtl of halt_real_natural_variable is
begin
  process
    variable r : real := -0.75;
    variable n : integer;
  begin
    report "converting";
    n := natural(r);
    report "FAILED: no range error, n = " & integer'image(n);
    wait;
  end process;
end rtl;

entity halt_negative_after is
end halt_negative_after;
architecture rtl of halt_negative_after is
  signal s : integer := 0;
begin
  process
    variable d : time := 2 ns;
  begin
    s <= 1 after d;
    wait for 3 ns;
    d := d - 5 ns;
    report "assigning after a negative delay";
    s <= 2 after d;
    report "FAILED: no error for a negative delay";
    wait;
  end process;
end rtl;

entity halt_negative_after_concurrent is
end halt_negative_after_concurrent;
architecture rtl of halt_negative_after_concurrent is
  signal d : time := 1 ns;
  signal s, t : bit := '0';
begin
  t <= not s after d;
  process
  begin
    s <= '1';
    wait for 2 ns;
    report "t = " & bit'image(t);
    d <= -1 ns;
    s <= '0';
    wait for 2 ns;
    report "FAILED: no error for a negative delay, t = " & bit'image(t);
    wait;
  end process;
end rtl;
