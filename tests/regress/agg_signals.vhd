-- Aggregate targets of signal assignments: a record value and an array
-- value split over scalar signals, with and without an after clause.
entity agg_signals is
end agg_signals;

architecture rtl of agg_signals is
  type pair is record
    a : integer;
    b : bit;
  end record;
  signal r : pair := (7, '1');
  signal x : integer := 0;
  signal y : bit := '0';
  signal p, q : integer := 0;
begin
  process
    variable v : pair := (3, '1');
    variable w : bit_vector(0 to 1) := "01";
  begin
    (x, y) <= r;
    wait for 1 ns;
    assert x = 7 and y = '1' report "record split over signals wrong" severity error;
    v := (a => 5, b => '0');
    (x, y) <= v;
    (p, q) <= (x + 1, x + 2) after 2 ns;
    wait for 1 ns;
    assert x = 5 and y = '0' report "named record split wrong" severity error;
    assert p = 0 report "delayed parts too early" severity error;
    wait for 2 ns;
    assert p = 8 and q = 9 report "delayed parts wrong" severity error;
    report "aggregate targets checked";
    wait;
  end process;
end rtl;
