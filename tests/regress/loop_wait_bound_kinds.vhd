-- For loops around a wait whose bounds are signals, function results,
-- expressions of variables, attributes and parameters: each bound is taken
-- once when the loop starts, however its source changes over the waits,
-- with the wait in the loop itself or in a procedure the loop calls.
entity loop_wait_bound_kinds is end;
architecture a of loop_wait_bound_kinds is
  signal limit : integer := 3;
  signal low   : integer := 1;
  signal word  : bit_vector(3 downto 0) := "0110";
  function twice(n : integer) return integer is
  begin
    return 2 * n;
  end;
  function last_of(v : bit_vector) return integer is
  begin
    return v'length - 1;
  end;
  procedure pause(t : time) is
  begin
    wait for t;
  end;
  procedure count(n : integer; tag : string) is
    variable m : integer := n;
  begin
    for i in 1 to m loop
      m := 0;
      pause(1 ns);
      report tag & " count i=" & integer'image(i);
    end loop;
  end;
begin
  -- A signal's value as the upper bound; the signal grows inside the loop.
  process
  begin
    for i in low to limit loop
      limit <= limit + 10;
      low <= -5;
      wait for 2 ns;
      report "signal i=" & integer'image(i) & " limit=" & integer'image(limit);
    end loop;
    report "signal done";
    wait;
  end process;

  -- A function result as the bound, its argument changed inside the loop.
  process
    variable n : integer := 2;
  begin
    for i in twice(n) downto n loop
      n := n + 7;
      wait for 3 ns;
      report "function i=" & integer'image(i);
    end loop;
    for i in 0 to last_of(word) loop
      wait until word'event for 4 ns;
      report "word i=" & integer'image(i) & " " & bit'image(word(i));
    end loop;
    report "function done";
    wait;
  end process;

  -- Bounds from expressions of variables and from an attribute of a
  -- variable, left by exit and next over a wait.
  process
    variable a, b : integer := 1;
    variable v : bit_vector(1 to 3) := "101";
  begin
    b := 4;
    for i in a + 1 to b * 2 loop
      a := 100;
      b := -1;
      wait for 1 ns;
      next when i = 3;
      report "expression i=" & integer'image(i);
      exit when i = 6;
    end loop;
    for i in v'range loop
      wait for 1 ns;
      report "range i=" & integer'image(i) & " " & bit'image(v(i));
    end loop;
    report "expression done";
    wait;
  end process;

  -- Waits inside a procedure the loop calls, the bound a variable of the
  -- process; and a procedure whose loop is bounded by its parameter.
  process
    variable k : integer := 2;
  begin
    for i in 1 to k loop
      k := 9;
      count(i + 1, "p" & integer'image(i));
    end loop;
    report "procedure done";
    wait;
  end process;

  process
  begin
    wait for 11 ns;
    word <= "1001";
    wait for 5 ns;
    word <= "0000";
    wait;
  end process;
end;
