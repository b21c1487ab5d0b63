-- Assignments to composite signals and to parts of signals: a whole
-- vector, an element with a static and with a variable index, a slice,
-- record elements and a whole record, a TIME signal, an array of records,
-- and an after clause on a vector. A process waiting on the whole vector
-- wakes for every change of a part of it.
entity signal_parts is
end signal_parts;

architecture rtl of signal_parts is
  type pair is record
    a : integer;
    b : bit;
  end record;
  type pairs is array (1 to 3) of pair;
  type numbers is array (0 to 3) of integer;
  signal v : bit_vector(7 downto 0);
  signal r, r2 : pair;
  signal t : time;
  signal n : numbers;
  signal ps : pairs;
begin
  stimulus: process
    variable i : integer := 2;
  begin
    v <= "10100101";
    wait for 1 ns;
    assert v = "10100101" report "whole vector" severity error;
    v(7 downto 4) <= "0001";
    wait for 1 ns;
    assert v = "00010101" report "slice" severity error;
    v(3) <= '1';
    v(i) <= '0';
    wait for 1 ns;
    assert v = "00011001" report "elements" severity error;
    r.a <= 5;
    r.b <= '1';
    t <= 3 ns;
    n(i) <= 7;
    wait for 1 ns;
    assert r.a = 5 and r.b = '1' report "record elements" severity error;
    assert t = 3 ns report "time" severity error;
    assert n(2) = 7 and n(1) < 0 report "integer element" severity error;
    r2 <= r;
    ps(2) <= r;
    t <= 8 ns after 2 ns;
    wait for 1 ns;
    assert r2 = r report "whole record" severity error;
    assert ps(2).a = 5 and ps(2).b = '1' and ps(1).b = '0' report "record element of an array" severity error;
    assert t = 3 ns report "time after too early" severity error;
    wait for 1 ns;
    assert t = 8 ns report "time after" severity error;
    v <= "11110000" after 2 ns;
    wait for 1 ns;
    assert v = "00011001" report "vector after too early" severity error;
    wait for 1 ns;
    assert v = "11110000" report "vector after" severity error;
    report "checked";
    wait;
  end process;

  watch: process
  begin
    wait on v;
    report "v changed";
  end process;
end rtl;
