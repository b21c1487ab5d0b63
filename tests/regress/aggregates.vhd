-- Record and array aggregates of every form, with static and run-time
-- choices: named, positional, others, ranges of both directions, nested
-- and two-dimensional aggregates, and aggregates as assignment targets.
entity aggregates is
end aggregates;

architecture rtl of aggregates is
  type pair is record
    a : integer;
    b : integer;
    c : character;
  end record;
  type int8 is array (0 to 7) of integer;
  type grid is array (0 to 2, 0 to 3) of integer;
  type pairs is array (1 to 3) of pair;
  type words is array (1 to 2) of string(1 to 3);
  type named_bits is record
    name : string(1 to 3);
    bits : bit_vector(3 downto 0);
  end record;
begin
  process
    variable one : integer := 1;
    variable two : integer := 2;
    variable idx : integer := 6;
    variable r : pair;
    variable a : int8;
    variable d : bit_vector(7 downto 0);
    variable u : bit_vector(0 to 7);
    variable g : grid;
    variable ps : pairs;
    variable x, y : integer;
    variable ch : character;
    variable b3 : bit_vector(0 to 2);
    variable p, q, s : bit;
    variable w : words;
    variable nb : named_bits;
  begin
    r := (b => one, c => 'x', others => two);
    assert r.a = 2 and r.b = 1 and r.c = 'x' report "record named and others wrong" severity error;
    r := (one + 10, two + 20, 'z');
    assert r.a = 11 and r.b = 22 and r.c = 'z' report "record positional wrong" severity error;
    a := (one, two, others => 0);
    assert a(0) = 1 and a(1) = 2 and a(2) = 0 and a(7) = 0 report "positional then others wrong" severity error;
    a := (others => one + 6);
    assert a(0) = 7 and a(7) = 7 report "others only wrong" severity error;
    d := (idx + 1 => '1', others => '0');
    assert d(7) = '1' and d(6) = '0' and d(0) = '0' report "descending index choice wrong" severity error;
    d := (4 downto 2 => '1', others => '0');
    assert d = "00011100" report "descending range choice wrong" severity error;
    u := (2 to 4 => '1', others => '0');
    assert u = "00111000" report "ascending range choice wrong" severity error;
    b3 := (two to idx - 2 => '1');
    assert b3 = "111" report "run-time range choice wrong" severity error;
    u := (5 to 4 => '1', others => '0');
    assert u = "00000000" report "null range choice wrong" severity error;
    u := ('1', '0', others => '1');
    assert u = "10111111" report "bit positional wrong" severity error;
    d := (1 | 3 | idx => '1', others => '0');
    assert d = "01001010" report "choice list wrong" severity error;
    g := (others => (others => one));
    assert g(0, 0) = 1 and g(2, 3) = 1 and g(1, 2) = 1 report "two-dimensional others wrong" severity error;
    g := ((1, 2, 3, 4), (5, 6, 7, 8), others => (others => idx));
    assert g(0, 0) = 1 and g(0, 3) = 4 and g(1, 0) = 5 and g(1, 3) = 8 and g(2, 0) = 6 and g(2, 3) = 6
      report "two-dimensional nested wrong" severity error;
    g := (others => (others => 3));
    assert g(0, 0) = 3 and g(2, 3) = 3 report "static two-dimensional others wrong" severity error;
    g := ((1, 2, 3, 4), others => (others => 0));
    assert g(0, 1) = 2 and g(0, 3) = 4 and g(1, 0) = 0 and g(2, 3) = 0
      report "static two-dimensional nested wrong" severity error;
    ps := (2 => (a => idx, b => 2, c => 'q'), others => (0, 0, 'o'));
    assert ps(1).c = 'o' and ps(2).a = 6 and ps(2).c = 'q' and ps(3).b = 0
      report "array of records wrong" severity error;
    w := ("abc", "def");
    assert w(1) = "abc" and w(2) = "def" report "static array of strings wrong" severity error;
    w := (2 => "xyz", others => w(1));
    assert w(1) = "abc" and w(2) = "xyz" report "array of strings wrong" severity error;
    nb := (name => w(2), bits => (idx - 6 => '1', others => '0'));
    assert nb.name = "xyz" and nb.bits = "0001" report "record of arrays wrong" severity error;
    r := (1, 2, 'k');
    (x, y, ch) := r;
    assert x = 1 and y = 2 and ch = 'k' report "record aggregate target wrong" severity error;
    (p, q, s) := bit_vector'("101");
    assert p = '1' and q = '0' and s = '1' report "array aggregate target wrong" severity error;
    (q, p) := bit_vector'("10");
    (s, q, p) := b3(1 to 2) & p;
    assert s = '1' and q = '1' and p = '0' report "aggregate target of a computed value wrong" severity error;
    (p, q, s) := bit_vector'("101");
    u := "01010000";
    assert u(0 to 3) = ('0', p, '0', p) report "aggregate operand of a relation wrong" severity error;
    assert u(0 to 1) & (p, '1') = "0111" report "aggregate operand of a concatenation wrong" severity error;
    assert r = (1, two, 'k') and r /= (a => two, b => 1, c => 'k') report "record aggregate operand wrong" severity error;
    report "aggregates checked";
    wait;
  end process;
end rtl;
