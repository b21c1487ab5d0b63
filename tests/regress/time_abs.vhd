-- abs of TIME values: negative, positive, zero and beyond 32 bits.
entity time_abs is end;
architecture a of time_abs is
begin
  process
    variable t : time := -2 ns;
    variable big : time := -5 sec;
  begin
    report "abs(-2 ns) = " & time'image(abs t);
    assert abs t = 2 ns report "abs(-2 ns) /= 2 ns" severity error;
    report "abs(3 ps) = " & time'image(abs 3 ps);
    report "abs(0 fs) = " & time'image(abs (t - t));
    report "abs(-5 sec) = " & time'image(abs big);
    t := abs t + 1 ns;
    report "abs(-2 ns) + 1 ns = " & time'image(t);
    wait;
  end process;
end;
