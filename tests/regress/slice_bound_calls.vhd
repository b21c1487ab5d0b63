-- A function called in a bound of a slice runs once per evaluation of the
-- slice: slices read and assigned, of variables, signals, record fields,
-- actuals of in and out parameters, and of an unconstrained signal formal.
entity slice_bound_calls is
end slice_bound_calls;

architecture a of slice_bound_calls is
  signal s : bit_vector(0 to 7) := "00000000";
  signal t : bit_vector(7 downto 0) := "00000000";
  type rec is record
    f : bit_vector(7 downto 0);
  end record;
  shared variable n : integer := 0;
  impure function f(k : integer) return integer is
  begin
    n := n + 1;
    return k;
  end;
  procedure copy(x : in bit_vector; y : out bit_vector) is
  begin
    y := x;
  end;
  procedure drive(signal x : out bit_vector) is
  begin
    x(f(x'left - 1) downto f(x'left - 2)) <= "11";
  end;
  procedure count(what : string) is
  begin
    report what & " calls " & integer'image(n);
    n := 0;
  end;
begin
  process
    variable r : rec := (f => "00000000");
    variable v : bit_vector(0 to 7) := "00110000";
    variable w : bit_vector(0 to 1);
  begin
    w := v(f(2) to f(2) + 1);
    count("variable read");
    v(f(4) to f(4) + 1) := "11";
    count("variable target");
    v(f(6) to 7) := w;
    count("variable target, left call");
    r.f(f(5) downto f(4)) := "11";
    count("field target");
    copy(v(f(2) to f(3)), w);
    count("in actual");
    copy("01", v(f(0) to f(1)));
    count("out actual");
    s(f(2) to f(2) + 1) <= "11";
    count("signal target");
    w := s(f(1) to f(2));
    count("signal read");
    drive(t);
    count("formal target");
    wait for 1 ns;
    report "v=" & bit'image(v(0)) & bit'image(v(1)) & bit'image(v(4)) & bit'image(v(6))
      & " s=" & bit'image(s(2)) & bit'image(s(3)) & " t=" & bit'image(t(6)) & bit'image(t(5))
      & " r=" & bit'image(r.f(5)) & bit'image(r.f(4));
    wait;
  end process;
end a;
