-- An array assignment whose source length differs from the target's is a
-- run-time error: the run halts and the process ends at the assignment.
entity length_mismatch is
end length_mismatch;

architecture rtl of length_mismatch is
begin
  process
    variable n : integer := 3;
    variable target : bit_vector(0 to 3) := "1111";
    variable source : bit_vector(0 to 7) := "00000000";
  begin
    target := source(0 to n);
    report "equal lengths copied";
    target := source(0 to n + 1);
    report "FAILED: the process ran past its error";
    wait;
  end process;
end rtl;
