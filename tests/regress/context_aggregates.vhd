-- Aggregates whose type comes from their context alone: named and positional,
-- nested in records and arrays, with elements of generics, constants and
-- expressions of them, as initial values, assignment sources, actuals and
-- return values.
entity context_aggregates is
  generic (k : integer := 3; m : integer := 4);
end;

architecture a of context_aggregates is
  type pair is array (1 to 2) of integer;
  type nest is array (1 to 2) of pair;
  type rec is record
    a : integer;
    b : pair;
  end record;
  type rec_first is record
    p : pair;
    n : integer;
  end record;
  type recs is array (0 to 1) of rec;
  constant c : integer := 10;
  constant p1 : pair := (1 => k, 2 => m + 1);
  constant p2 : pair := (1 => 2 + 1, 2 => c);
  constant n1 : nest := ((k, k), (1 => m, 2 => k + c));
  constant r1 : rec := (k, (k, k));
  constant r2 : rec := (a => m, b => (m * 2, k));
  constant r3 : rec_first := ((c, m), k);
  constant rs : recs := ((k, (1, 2)), (a => c, b => (m, m + 1)));
  signal sr : rec := (c, (k + 1, m - 1));

  function image(p : pair) return string is
  begin
    return "(" & integer'image(p(1)) & "," & integer'image(p(2)) & ")";
  end;

  function image(r : rec) return string is
  begin
    return integer'image(r.a) & image(r.b);
  end;

  function total(p : pair) return integer is
  begin
    return p(1) + p(2);
  end;

  function swapped(p : pair) return pair is
  begin
    return (1 => p(2), 2 => p(1) + 0);
  end;

  function made(x : integer) return rec is
  begin
    return (x, (x, x + 1));
  end;
begin
  process
    variable v : pair;
    variable n : nest;
    variable r : rec;
  begin
    report "p1 " & image(p1) & " p2 " & image(p2);
    report "n1 " & image(n1(1)) & image(n1(2));
    report "r1 " & image(r1) & " r2 " & image(r2) & " r3 " & image(r3.p) & integer'image(r3.n);
    report "rs " & image(rs(0)) & " " & image(rs(1));
    v := (1 => k, 2 => m + 1);
    report "v " & image(v);
    n := ((k, m), (1 => m, 2 => k * 2));
    report "n " & image(n(1)) & image(n(2));
    r := (k, (k, m));
    report "r " & image(r);
    r := (b => (2 => k, 1 => m + c), a => 0);
    report "r named " & image(r);
    report "actual " & integer'image(total((1 => k, 2 => m + 1))) & " " & image(rec'(m, (k, k)));
    report "call " & image(swapped((k, m + 1))) & " " & image(made(k));
    sr <= (m, (1 => c + 1, 2 => k));
    wait for 1 ns;
    report "signal " & image(sr);
    wait;
  end process;
end;
