-- Floating point load: one process sums a REAL series in a long loop (a
-- divide, a multiply and an add per iteration, each result checked), with
-- no signal activity, and reports the sum rounded to an integer once.
entity realloop is
end realloop;

architecture loops of realloop is
begin
  work_loop: process
    variable r : real := 0.0;
  begin
    for i in 1 to 1000000 loop
      r := r + 1.0 / real(i) * real(i mod 3);
    end loop;
    report "sum " & integer'image(integer(r));
    wait;
  end process;
end loops;
