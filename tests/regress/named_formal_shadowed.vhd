-- Formals in named associations are the callee's, whatever the caller
-- declares under the same name.
entity named_formal_shadowed is end;
architecture a of named_formal_shadowed is
  type cube is array (0 to 1, 0 to 0, 4 to 5) of integer;
  function total(c : cube) return integer is
    variable sum : integer := 0;
  begin
    for i in 0 to 1 loop
      for k in 4 to 5 loop
        sum := sum + c(i, 0, k) * (i + 1) * k;
      end loop;
    end loop;
    return sum;
  end;
  procedure put(c : inout cube; x : integer) is
  begin
    c(1, 0, 5) := x;
  end;
begin
  process
    variable c : integer := 5;
    variable x : integer := 1;
    variable m : cube := (others => (others => (others => 0)));
  begin
    report integer'image(total(c(1, 0, 5) => x, c(0, 0, 4) => 2, c(1, 0, 4) => c, c(0, 0, 5) => 3));
    put(c => m, x => c);
    report integer'image(m(1, 0, 5));
    wait;
  end process;
end;
