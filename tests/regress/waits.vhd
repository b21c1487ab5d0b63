-- Each form of wait: on a signal, until a condition, for a time, until a
-- condition with a timeout, and the wait that never resumes.
entity waits is
end waits;

architecture rtl of waits is
  signal s : integer := 0;
  signal flag : bit := '0';
begin
  stimulus: process
  begin
    wait for 10 ns;
    s <= 1;
    wait for 10 ns;
    flag <= '1';
    wait for 10 ns;
    s <= 3;
    wait for 20 ns;
    s <= 2;
    wait;
  end process;

  watcher: process
  begin
    wait on s;
    report "woken by s";
    wait until flag = '1';
    report "flag is one";
    wait until s = 5 for 15 ns;
    report "timed out";
    wait until s = 2 for 100 ns;
    report "s is two";
    wait for 5 ns;
    report "five ns later";
    wait;
  end process;
end rtl;
