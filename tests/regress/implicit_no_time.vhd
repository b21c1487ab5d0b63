-- 'STABLE and 'QUIET with no time (or 0 ns) are FALSE exactly in the cycles
-- where the prefix has an event (is active): a prefix that changes in two
-- cycles in a row keeps them FALSE with no event in the second. Of signals
-- and of an in port. dn counts the delta cycles of each nanosecond.
entity implicit_no_time_mon is
  port (a : in bit);
end;
architecture rtl of implicit_no_time_mon is
  signal dn : integer := 0;
begin
  tick: process begin
    for i in 1 to 6 loop dn <= i; wait for 0 ns; end loop;
    wait for 1 ns;
  end process;
  pa: process (a'stable, a'quiet)
  begin
    report "a " & time'image(now) & " " & integer'image(dn mod 6) & " st=" & boolean'image(a'stable)
      & " qu=" & boolean'image(a'quiet);
  end process;
end;

entity implicit_no_time is end;
architecture a of implicit_no_time is
  signal x : bit := '0';
  signal y : integer := 0;
  signal dn : integer := 0;
begin
  tick: process begin
    for i in 1 to 6 loop dn <= i; wait for 0 ns; end loop;
    wait for 1 ns;
  end process;
  drv: process begin
    wait for 2 ns;
    x <= '1'; wait for 0 ns; x <= '0'; wait for 0 ns; x <= '0'; wait for 0 ns; x <= '1';
    wait for 2 ns;
    y <= 1; wait for 0 ns; y <= 2; wait for 0 ns; y <= 2; wait for 0 ns; wait for 0 ns; y <= 3;
    wait;
  end process;
  px: process (x'stable, x'quiet)
  begin
    report "x " & time'image(now) & " " & integer'image(dn mod 6) & " st=" & boolean'image(x'stable)
      & " qu=" & boolean'image(x'quiet);
  end process;
  py: process (y'stable, y'quiet)
  begin
    report "y " & time'image(now) & " " & integer'image(dn mod 6) & " st=" & boolean'image(y'stable)
      & " qu=" & boolean'image(y'quiet);
  end process;
  p0: process (x'stable(0 ns), y'quiet(0 ns))
  begin
    report "0 " & time'image(now) & " " & integer'image(dn mod 6) & " st=" & boolean'image(x'stable(0 ns))
      & " qu=" & boolean'image(y'quiet(0 ns));
  end process;
  u1: entity work.implicit_no_time_mon port map (x);
end;
