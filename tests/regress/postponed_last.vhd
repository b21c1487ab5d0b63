-- A postponed process runs after the delta cycles of its time step.
entity postponed_last is
end postponed_last;

architecture rtl of postponed_last is
  signal a : integer := 0;
  signal b : integer := 0;
begin
  stimulus: process
  begin
    wait for 10 ns;
    a <= 1;
    wait;
  end process;

  follow: process
  begin
    wait on a;
    report "a changed";
    b <= a;
    wait on b;
    report "b followed";
  end process;

  last: postponed process
  begin
    wait on a;
    report "postponed sees the end of the time step";
  end process;
end rtl;
