-- Expanded names through an enclosing function, by identifier and by
-- operator symbol.
entity operator_names is end operator_names;
architecture a of operator_names is
begin
  process
    function "+" (a : bit; b : integer) return integer is
      variable d : integer := 10;
    begin
      if a = '1' then
        return b + "+".d;
      end if;
      return b - "+".d;
    end;
    function twice(n : integer) return integer is
      variable base : integer := 100;
    begin
      return twice.base + n + n;
    end;
    variable one : bit := '1';
    variable zero : bit := '0';
  begin
    report "one + 5 = " & integer'image(one + 5);
    report "zero + 5 = " & integer'image("+"(zero, 5));
    report "twice(4) = " & integer'image(twice(4));
    wait;
  end process;
end a;
