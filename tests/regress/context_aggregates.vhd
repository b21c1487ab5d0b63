-- Aggregates whose type comes from their context alone: named and positional,
-- nested in records and arrays, with elements of generics, constants and
-- expressions of them, as initial values, generic defaults and actuals,
-- assignment sources, call actuals and return values.
package context_types is
  type pair is array (1 to 2) of integer;
  type rec is record
    a : integer;
    b : pair;
  end record;
end;

use work.context_types.all;

entity generic_aggregates_shown is
  generic (g : rec := (1, (2, 2 + 1)); h : pair := (1 => 5, 2 => 5 + 1); at : time);
end;

architecture a of generic_aggregates_shown is
begin
  process
  begin
    wait for at;
    report "generics " & integer'image(g.a) & " (" & integer'image(g.b(1)) & "," & integer'image(g.b(2))
      & ") (" & integer'image(h(1)) & "," & integer'image(h(2)) & ")";
    wait;
  end process;
end;

use work.context_types.all;

entity context_aggregates is
  generic (k : integer := 3; m : integer := 4);
end;

architecture a of context_aggregates is
  type nest is array (1 to 2) of pair;
  type square is array (1 to 2, 1 to 2) of integer;
  type squares is array (1 to 2) of square;
  type with_square is record
    n : integer;
    t : square;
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
  constant sq : squares := (((1, 2), (3, k)), (1 => (k, 6), 2 => (7, m + 1)));
  constant ws : with_square := (k, ((1, k), (k + 1, 4)));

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
  defaults : entity work.generic_aggregates_shown generic map (at => 2 ns);
  mapped : entity work.generic_aggregates_shown
    generic map (g => (k, (k, m + 1)), h => (1 => k, 2 => m + 1), at => 3 ns);
  positional : entity work.generic_aggregates_shown generic map ((a => m, b => (k + 1, m)), (m, k), 4 ns);

  process
    variable v : pair;
    variable n : nest;
    variable r : rec;
  begin
    report "p1 " & image(p1) & " p2 " & image(p2);
    report "n1 " & image(n1(1)) & image(n1(2));
    report "r1 " & image(r1) & " r2 " & image(r2) & " r3 " & image(r3.p) & integer'image(r3.n);
    report "rs " & image(rs(0)) & " " & image(rs(1));
    report "squares " & integer'image(sq(1)(2, 2)) & integer'image(sq(2)(1, 1)) & integer'image(sq(2)(2, 2))
      & " " & integer'image(ws.n) & integer'image(ws.t(1, 2)) & integer'image(ws.t(2, 1));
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
