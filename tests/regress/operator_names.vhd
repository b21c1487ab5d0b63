-- Expanded names through an enclosing function, by identifier and by
-- operator symbol; inside a user "+" on integers that returns BIT, `a + b`
-- where an INTEGER is wanted is the predefined addition.
entity operator_names is end operator_names;
architecture a of operator_names is
begin
  process
    function "+" (a, b : integer) return bit is
      variable d : integer := 10;
      variable sum : integer;
    begin
      sum := a + b + "+".d;
      report "sum = " & integer'image(sum);
      if sum > 12 then
        return '1';
      end if;
      return '0';
    end;
    function twice(n : integer) return integer is
      variable base : integer := 100;
    begin
      return twice.base + n + n;
    end;
    variable k : bit;
  begin
    k := "+"(1, 2);
    report "k = " & bit'image(k);
    k := "+"(5, 6);
    report "k = " & bit'image(k);
    report "twice(4) = " & integer'image(twice(4));
    wait;
  end process;
end a;
