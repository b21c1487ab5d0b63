-- TIME divided by an integer truncates toward zero, as integer division
-- does; products and quotients of long times are exact to the femtosecond.
entity time_division is
end time_division;
architecture rtl of time_division is
begin
  process
    variable three : time := 3 fs;
    variable seven : time := 7 fs;
    variable two : integer := 2;
    variable high : time := time'high;
    variable long : time := 10 sec;
  begin
    long := long + 1 fs;
    report "3 fs / 2 = " & time'image(three / two);
    report "7 fs / 2 = " & time'image(seven / two);
    report "-7 fs / 2 = " & time'image(-seven / two);
    report "7 fs / -2 = " & time'image(seven / (-two));
    report "time'high / 2 = " & time'image(high / two);
    report "10 ns / 3 = " & time'image(10 ns / 3);
    report "(10 sec + 1 fs) * 3 = " & time'image(long * 3);
    report "(10 sec + 1 fs) / 1 = " & time'image(long / 1);
    wait;
  end process;
end rtl;
