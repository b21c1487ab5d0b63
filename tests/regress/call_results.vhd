-- Elements of function results: `f(i)` where f takes no actuals or only
-- defaults is an element of f's result; a call with actuals followed by an
-- index names an element of that call's result.
entity call_results is end call_results;
architecture a of call_results is
  type ints is array (natural range <>) of integer;
  type cube is array (natural range <>, natural range <>, natural range <>) of integer;
  subtype six is ints(1 to 6);
  subtype cube3 is cube(1 to 3, 1 to 3, 1 to 3);
  function none return six is
  begin
    return (10, 20, 30, 40, 50, 60);
  end;
  function defaults(a, b : integer := 3) return six is
  begin
    if a = 3 and b = 3 then
      return (1, 2, 3, 4, 5, 6);
    end if;
    return (a, b, a + b, a * b, 0, -1);
  end;
  function filled(a, b : integer := 3) return cube3 is
    variable c : cube3;
  begin
    for i in 1 to 3 loop
      for j in 1 to 3 loop
        for k in 1 to 3 loop
          c(i, j, k) := a * 100 + b * 10 + i + j + k;
        end loop;
      end loop;
    end loop;
    return c;
  end;
begin
  process
    variable q : integer;
    variable r : six;
  begin
    q := none(2);
    report "none(2) = " & integer'image(q);
    q := defaults(4);
    report "defaults(4) = " & integer'image(q);
    r := defaults(4);
    report "defaults(4)(3) = " & integer'image(r(3));
    q := defaults(5, 7)(4);
    report "defaults(5, 7)(4) = " & integer'image(q);
    q := filled(1, 2, 3);
    report "filled(1, 2, 3) = " & integer'image(q);
    q := filled(4, 5)(3, 2, 1);
    report "filled(4, 5)(3, 2, 1) = " & integer'image(q);
    q := none(1) + defaults(6);
    report "none(1) + defaults(6) = " & integer'image(q);
    wait;
  end process;
end a;
