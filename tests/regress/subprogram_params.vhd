-- Parameters of every kind and mode reach the subprogram and come back:
-- scalars in and out, records, constrained and unconstrained arrays,
-- TIME and REAL; results of each kind; recursion, nested subprograms,
-- subprograms local to a process and local arrays whose bounds are known
-- only at run time.
entity subprogram_params is
end subprogram_params;

architecture a of subprogram_params is
  type pair is record
    x : integer;
    y : integer;
  end record;
  type ivec is array (natural range <>) of integer;
  subtype ivec4 is ivec(0 to 3);

  procedure swap(a, b : inout integer) is
    variable t : integer;
  begin
    t := a;
    a := b;
    b := t;
  end swap;

  procedure copy(a : in integer; b : out integer) is
  begin
    b := a;
  end copy;

  procedure shift(p : inout pair; by : in integer) is
  begin
    p.x := p.x + by;
    p.y := p.y - by;
  end shift;

  function make(x, y : integer) return pair is
    variable p : pair;
  begin
    p.x := x;
    p.y := y;
    return p;
  end make;

  function passed_on(x : integer) return pair is
  begin
    return make(x, -x);
  end passed_on;

  -- An unconstrained formal: the bounds come with the actual.
  function sum(v : ivec; first, last : integer) return integer is
    variable s : integer := 0;
  begin
    for i in first to last loop
      s := s + v(i);
    end loop;
    return s;
  end sum;

  procedure fill(v : out ivec; first, last, start : integer) is
  begin
    for i in first to last loop
      v(i) := start + i;
    end loop;
  end fill;

  procedure double(v : inout ivec4) is
  begin
    for i in 0 to 3 loop
      v(i) := 2 * v(i);
    end loop;
  end double;

  -- A local array sized by a parameter, and a result of unknown length.
  function ramp(n : integer) return ivec is
    variable r : ivec(1 to n);
  begin
    for i in 1 to n loop
      r(i) := i * i;
    end loop;
    return r;
  end ramp;

  function constant_vector return ivec4 is
  begin
    return (5, 6, 7, 8);
  end constant_vector;

  function later(t : time; by : time) return time is
  begin
    return t + by;
  end later;

  procedure halve(t : inout time; r : inout real) is
  begin
    t := t / 2;
    r := r / 2.0;
  end halve;

  function fact(n : integer) return integer is
  begin
    if n <= 1 then
      return 1;
    end if;
    return n * fact(n - 1);
  end fact;

  function outer(n : integer) return integer is
    function inner(m : integer) return integer is
    begin
      return m + 1;
    end inner;
  begin
    return inner(n) * 2;
  end outer;

  -- Returns from inside a loop: the locals are still freed.
  function first_above(limit, n : integer) return integer is
    variable squares : ivec(0 to n - 1);
  begin
    for i in 0 to n - 1 loop
      squares(i) := i * i;
      if squares(i) > limit then
        return i;
      end if;
    end loop;
    return -1;
  end first_above;

  procedure check(ok : boolean; what : string) is
  begin
    assert ok report what & " wrong" severity error;
  end check;

  constant table : ivec4 := (1, 2, 3, 4);

  -- A table indexed by an enumeration type, as a resolution function has.
  type level is (low, mid, high);
  type level_table is array (level, level) of level;
  constant strongest : level_table := ((low, mid, high), (mid, mid, high), (high, high, high));
  function stronger(a, b : level) return level is
  begin
    return strongest(a, b);
  end stronger;
begin
  process
    variable p, q : integer;
    variable r : pair;
    variable v : ivec4 := (1, 2, 3, 4);
    variable w : ivec(10 to 13);
    variable t : time := 10 ns;
    variable x : real := 3.0;
    variable total : integer := 0;
    variable count : integer := 0;
    -- A procedure local to the process updates the process's variable.
    procedure bump(by : integer) is
    begin
      count := count + by;
    end bump;
  begin
    p := 3;
    q := 4;
    swap(p, q);
    check(p = 4 and q = 3, "inout integers");
    copy(p + 10, q);
    check(q = 14, "out integer");
    r := make(10, 20);
    shift(r, 5);
    check(r.x = 15 and r.y = 15, "inout record");
    r := passed_on(9);
    check(r.x = 9 and r.y = -9, "record result passed on");
    check(sum(v, 0, 3) = 10, "constrained actual to unconstrained formal");
    check(sum(table, 1, 2) = 5, "constant actual");
    fill(w, 10, 13, 100);
    check(w(10) = 110 and w(13) = 113, "unconstrained out formal");
    double(v);
    check(v(0) = 2 and v(3) = 8, "constrained inout array");
    check(sum(ramp(4), 1, 4) = 30, "unconstrained result");
    v := constant_vector;
    check(v(2) = 7, "constrained result");
    check(later(t, 5 ns) = 15 ns, "time result");
    halve(t, x);
    check(t = 5 ns and x = 1.5, "time and real inout");
    check(fact(6) = 720, "recursion");
    check(outer(4) = 10, "nested function");
    -- The caller's array is never freed by the callee.
    for i in 1 to 50 loop
      total := total + sum(table, 0, 3) + first_above(i, 20);
    end loop;
    check(table(3) = 4 and total > 500, "repeated calls");
    check(first_above(1000, 5) = -1, "return after the loop");
    check(stronger(low, mid) = mid and stronger(high, low) = high and stronger(low, low) = low,
          "enumeration-indexed table");
    bump(2);
    bump(3);
    check(count = 5, "process variable from a local procedure");
    report "parameters checked";
    wait;
  end process;
end a;
