-- For loops whose bounds are variables (or whose direction is known only
-- at run time) with a wait inside, in processes, in nested loops, in
-- processes of instances (their code shared) and in procedures: the bounds
-- are evaluated once and kept over every wait.
entity loop_wait_bounds_unit is
  generic (g : natural := 2);
end;
architecture a of loop_wait_bounds_unit is
begin
  process
    variable n : natural := g;
  begin
    for i in 1 to n loop
      wait for 3 ns;
      report "unit g=" & integer'image(g) & " i=" & integer'image(i);
    end loop;
    wait;
  end process;
end;
entity loop_wait_bounds is end;
architecture a of loop_wait_bounds is
  signal s : integer := 0;
  function f(x : integer) return string is
  begin
    return "f" & integer'image(x);
  end;
  procedure run(n : integer; tag : integer) is
  begin
    for i in 1 to n loop
      wait for 1 ns;
      report "run" & integer'image(tag) & " i=" & integer'image(i);
    end loop;
  end;
  procedure down(v : bit_vector; tag : string) is
  begin
    for i in v'range loop
      wait for 1 ns;
      report tag & " v(" & integer'image(i) & ")=" & bit'image(v(i));
    end loop;
  end;
begin
  process
    variable n : natural := 3;
  begin
    for i in 1 to n loop
      wait for 10 ns;
      report "i=" & integer'image(i);
    end loop;
    report "done";
    wait;
  end process;
  process
    variable a, b : integer;
  begin
    a := 4; b := 2;
    for i in a downto b loop
      wait for 10 ns;
      report "down i=" & integer'image(i) & " " & f(i);
      a := 100; b := -100;
    end loop;
    report "down done";
    wait;
  end process;
  process
    variable k : integer := 2;
  begin
    for i in k to k + 2 loop
      run(i - 1, i);
      k := 50;
    end loop;
    down("1001", "asc");
    down(bit_vector'("011"), "d");
    report "run done";
    wait;
  end process;
  process
    variable n : natural := 2;
  begin
    for j in 0 to n loop
      for i in j to n loop
        wait until s = i or s > 10;
        report "j=" & integer'image(j) & " s=" & integer'image(s) & " " & f(s);
      end loop;
    end loop;
    report "nested done";
    wait;
  end process;
  process begin
    for i in 1 to 12 loop
      s <= i mod 3;
      wait for 5 ns;
    end loop;
    wait;
  end process;
  u1 : entity work.loop_wait_bounds_unit generic map (2);
  u2 : entity work.loop_wait_bounds_unit generic map (3);
end;
