-- One report of each severity, then a failure, which halts at once.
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
    report "never shown: the process ends at the failure";
    wait;
  end process;
end rtl;
