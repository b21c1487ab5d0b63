-- User operators on integers beside the predefined ones: the type that the
-- context wants decides which one an operator stands for.
entity operator_context is end operator_context;
architecture a of operator_context is
  type level is (low, mid, high);
  function "+" (a, b : integer) return bit is
    variable d : integer;
  begin
    d := a + b + 1;         -- the predefined "+": an INTEGER is wanted
    if d > 10 then
      return '1';
    end if;
    return '0';
  end;
  function "mod" (a, b : integer) return level is
  begin
    if a * b > 100 then     -- the predefined "*" and ">"
      return high;
    end if;
    return low;
  end;
begin
  process
    variable k : bit;
    variable n : level;
    variable i : integer;
  begin
    k := 4 + 7;             -- the user "+": a BIT is wanted
    report "4 + 7 = " & bit'image(k);
    k := 1 + 2;
    report "1 + 2 = " & bit'image(k);
    n := 10 mod 20;         -- the user "mod"
    report "10 mod 20 = " & level'image(n);
    i := 10 mod 4 + 2 * 3;  -- the predefined ones
    report "10 mod 4 + 2 * 3 = " & integer'image(i);
    wait;
  end process;
end a;
