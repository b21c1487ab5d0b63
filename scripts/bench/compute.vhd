-- Compute-bound load: one process runs a long arithmetic loop on variables,
-- with no signal activity, and reports once at the end.
entity compute is
end compute;

architecture loops of compute is
begin
  work_loop: process
    variable acc : integer := 1;
  begin
    for i in 1 to 20000 loop
      acc := acc * 3 + i;
      acc := acc - (acc / 65521) * 65521;
    end loop;
    assert acc >= 0 and acc < 65521 report "checksum out of range" severity failure;
    report "loop done";
    wait;
  end process;
end loops;
