-- Assertions and reports written over several lines are cited at their
-- first line: the label's when they have one, else their keyword's.
entity multiline_assertions is
end entity;
architecture a of multiline_assertions is
  signal s : integer := 0;
begin
  labelled :
  assert s /= 1
    report "concurrent labelled, s=" &
           integer'image(s)
    severity note;
  assert s < 2 or
         s > 2
    report "concurrent"
    severity warning;
  postponed assert s /= 3
    report
      "postponed" severity note;
  process
    variable v : integer := 3;
  begin
    wait for 1 ns;
    assert v = 0
      report "sequential assert v=" &
             integer'image(v)
      severity warning;
    report "sequential report "
           & "over lines";
    report
      "report keyword alone";
    named : report "labelled report"
      severity note;
    checked :
      assert v < 0
        report "labelled assert" severity note;
    assert
      false severity note;
    s <= 1;
    wait for 1 ns;
    s <= 2;
    wait for 1 ns;
    s <= 3;
    wait;
  end process;
end architecture;
