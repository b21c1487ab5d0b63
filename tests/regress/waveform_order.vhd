-- The elements of a waveform must come in ascending order of their delays:
-- the first assignment is in order and runs; the second gives two elements
-- the same time and stops the design when it runs.
entity waveform_order is
end waveform_order;

architecture a of waveform_order is
  signal clk : bit;
begin
  process
  begin
    clk <= '1' after 1 ns, '0' after 2 ns;
    wait for 5 ns;
    report "in order: " & bit'image(clk);
    clk <= '0', '1';
    report "not reached";
    wait;
  end process;
end a;

-- Delays known only at run time are compared when the assignment runs.
entity waveform_order_run_time is
end waveform_order_run_time;

architecture a of waveform_order_run_time is
  signal clk : bit;
begin
  process
    variable rise : time := 1 ns;
    variable fall : time := 2 ns;
  begin
    clk <= '1' after rise, '0' after fall;
    wait for 5 ns;
    report "in order: " & bit'image(clk);
    fall := rise;
    clk <= '1' after rise, '0' after fall;
    report "not reached";
    wait;
  end process;
end a;
