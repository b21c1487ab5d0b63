-- Generic actuals of physical types evaluated at elaboration: 'VALUE of a
-- text with a unit, and expressions of such values.
entity timed_cell is
  generic (t1 : time := 0 fs; t2 : time := 1 ns; t3 : time := 0 fs; n : integer := 0);
end timed_cell;

architecture a of timed_cell is
begin
  process begin
    wait for t1;
    report timed_cell'path_name & " t1=" & time'image(t1) & " t2=" & time'image(t2) & " t3=" & time'image(t3)
      & " n=" & integer'image(n) & " now=" & time'image(now);
    wait;
  end process;
end a;

entity generic_time_value is
end generic_time_value;

architecture rtl of generic_time_value is
  constant base : time := 3 ns;
begin
  u1 : entity work.timed_cell generic map (t1 => time'value("5 ns"), t2 => time'value(" 7 US "), t3 => 2 * base);
  u2 : entity work.timed_cell generic map (t1 => time'value("20 ps") + base, n => integer'value("4"));
end rtl;
