-- Signals of each scalar kind take the values assigned to them, with and
-- without after clauses: integer, bit, boolean, character and an
-- enumeration.
entity scalar_kinds is
end scalar_kinds;

architecture rtl of scalar_kinds is
  type colour is (red, green, blue);
  signal i : integer := -5;
  signal b : bit := '1';
  signal flag : boolean := false;
  signal c : character := 'a';
  signal hue : colour := blue;
begin
  stimulus: process
  begin
    i <= 70000;
    b <= '0';
    flag <= true;
    c <= 'z';
    hue <= green;
    wait for 1 ns;
    i <= -1 after 2 ns;
    b <= '1' after 2 ns;
    flag <= false after 2 ns;
    c <= 'q' after 2 ns;
    hue <= red after 2 ns;
    wait;
  end process;

  check: process
  begin
    assert i = -5 and b = '1' and not flag and c = 'a' and hue = blue
      report "initial values wrong" severity error;
    wait for 0.5 ns;
    assert i = 70000 and b = '0' and flag and c = 'z' and hue = green
      report "zero-delay values wrong" severity error;
    report "zero-delay values checked";
    wait for 2 ns;
    assert i = 70000 and c = 'z' report "values changed too early" severity error;
    wait for 1 ns;
    assert i = -1 and b = '1' and not flag and c = 'q' and hue = red
      report "delayed values wrong" severity error;
    report "delayed values checked";
    wait;
  end process;
end rtl;
