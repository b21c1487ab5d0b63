-- Subprograms nested in subprograms read and write the parameters and
-- local objects of the subprograms around them: scalars and arrays, two
-- levels up, through calls between siblings and in recursion.
entity nested_subprograms is end;
architecture a of nested_subprograms is
  function outer(n : integer; s : string) return integer is
    variable acc : integer := 10;
    variable buf : string(1 to 3) := "abc";
    function inner(k : integer) return integer is
    begin
      return k + n + acc;
    end;
    procedure bump(k : integer) is
      procedure deeper is
      begin
        acc := acc + k * 100;
        buf(2) := s(s'left);
      end;
    begin
      acc := acc + k;
      deeper;
    end;
    function twice(k : integer) return integer is
    begin
      return inner(k) + inner(k);
    end;
  begin
    bump(5);
    report "buf = " & buf;
    return twice(1);
  end;
  procedure count_down(n : integer; total : inout integer) is
    procedure add is
    begin
      total := total + n;
    end;
  begin
    add;
    if n > 0 then count_down(n - 1, total); end if;
  end;
begin
  process
    variable t : integer := 0;
  begin
    report "outer(2) = " & integer'image(outer(2, "xyz"));
    count_down(4, t);
    report "total = " & integer'image(t);
    wait;
  end process;
end;
