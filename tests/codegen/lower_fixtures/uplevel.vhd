-- A nested function that reads its enclosing function's parameter and
-- local, which live in the enclosing function's frame.
entity uplevel_top is
end uplevel_top;

architecture rtl of uplevel_top is
  function outer(n : integer) return integer is
    variable base : integer := 100;
    function inner(m : integer) return integer is
    begin
      return m + base + n;
    end inner;
  begin
    return inner(1);
  end outer;
begin
  main: process
    variable k : integer;
  begin
    k := outer(5);
    wait;
  end process;
end rtl;
