-- One report of each severity, then an assertion failure, which halts.
entity severities is
end severities;

architecture rtl of severities is
begin
  process
  begin
    wait for 1 ns;
    report "a note" severity note;
    report "a warning" severity warning;
    assert false report "an error" severity error;
    wait for 1 ns;
    assert false report "a failure" severity failure;
    report "the process completes after the failure";
    wait;
  end process;
end rtl;
