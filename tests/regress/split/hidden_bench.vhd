-- The declarations of the package bodies stay out of the units that use
-- the packages: ERROR, WARNING and FAILURE are the severity levels here.
use work.hidden_pkg.all;
use work.hidden_split_pkg.all;
entity hidden_bench is end hidden_bench;
architecture a of hidden_bench is
begin
  process
    variable s : severity_level := ERROR;
  begin
    report "plain" severity ERROR;
    assert false report "asserted" severity WARNING;
    report "pos U " & integer'image(pos_of('U')) & " A " & integer'image(pos_of('A'));
    report "level " & integer'image(level);
    report "variable " & severity_level'image(s) severity s;
    say("from the body");
    assert false report "last" severity FAILURE;
    wait;
  end process;
end a;
