-- Aggregates of record elements as assignment targets with named
-- association: of a variable in any order, with a choice per element, and
-- of signals.
entity record_target_named is
end record_target_named;

architecture a of record_target_named is
  type rec is record
    a, b, c, d : integer;
  end record;
  type pair is record
    flag : boolean;
    count : integer;
  end record;
  signal sf : boolean := false;
  signal sc : integer := 0;
begin
  process
    variable r : rec := (1, 2, 3, 4);
    variable s : rec;
    variable f : boolean;
    variable n : integer;
  begin
    (d => s.a, c => s.b, b => s.c, a => s.d) := r;
    report integer'image(s.a) & integer'image(s.b) & integer'image(s.c) & integer'image(s.d);
    (count => n, flag => f) := pair'(true, 7);
    report boolean'image(f) & " " & integer'image(n);
    (count => sc, flag => sf) <= pair'(true, 9);
    wait for 1 ns;
    report boolean'image(sf) & " " & integer'image(sc);
    wait;
  end process;
end a;
