-- A division by zero is the design's error: the design halts at its line
-- and the process goes no further.
entity fault_division is
end fault_division;

architecture rtl of fault_division is
begin
  process
    variable zero : integer := 0;
    variable q : integer;
  begin
    q := 7 / (zero + 1);
    report "divided by one";
    q := 7 / zero;
    report "not reached";
    wait;
  end process;
end rtl;
