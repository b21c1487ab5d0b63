-- Signal attributes of signal parameters, read through their descriptors:
-- of scalar, record and array signals and of elements, before and after
-- the first event.
entity attr_formals is
end attr_formals;

architecture a of attr_formals is
  type rec is record
    a : bit;
    b : integer;
  end record;
  type vec is array (0 to 3) of bit;
  signal i : integer := 1;
  signal r : rec := ('0', 2);
  signal v : vec := "0001";
  signal quiet : bit := '0';

  procedure show (signal s : integer; signal x : rec; signal y : vec; signal n : bit) is
    variable old_r : rec;
    variable old_v : vec;
  begin
    old_r := x'last_value;
    old_v := y'last_value;
    report "i'event " & boolean'image(s'event) & ", i'active " & boolean'image(s'active) &
      ", i'last_value " & integer'image(s'last_value);
    report "i'last_event " & time'image(s'last_event) & ", i'last_active " & time'image(s'last_active);
    report "r'last_value " & bit'image(old_r.a) & " " & integer'image(old_r.b) &
      ", r.b'event " & boolean'image(x.b'event);
    report "v'last_value(3) " & bit'image(old_v(3)) & ", v(1)'event " & boolean'image(y(1)'event) &
      ", v(0)'event " & boolean'image(y(0)'event);
    report "quiet'last_event " & time'image(n'last_event);
  end show;

  function edge (signal s : integer) return boolean is
  begin
    return s'event and s'last_value < s;
  end edge;
begin
  process
  begin
    wait for 5 ns;
    i <= 7;
    r <= ('1', 9);
    v <= "0110";
    wait for 0 ns;
    show(i, r, v, quiet);
    report "edge " & boolean'image(edge(i));
    wait for 3 ns;
    i <= 3;
    wait for 0 ns;
    show(i, r, v, quiet);
    report "edge " & boolean'image(edge(i));
    wait;
  end process;
end a;
