package body saturate is
  function add(a, b : level; limit : level) return level is
    variable sum : natural;
  begin
    sum := a + b;
    if sum > limit then
      return limit;
    end if;
    return sum;
  end;
end;
