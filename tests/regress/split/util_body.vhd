package body util is
  constant scale : integer := 3;
  -- Declared in the body alone
  function helper(x : integer) return integer is
  begin
    return x * scale;
  end;
  function f(x : integer) return integer is
    variable r : integer;
  begin
    r := helper(x) + offset;
    return r;
  end;
  procedure bump(variable v : inout integer) is
  begin
    v := f(v);
  end;
end;
