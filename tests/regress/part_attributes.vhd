-- 'EVENT, 'ACTIVE, 'LAST_EVENT and 'LAST_ACTIVE of composite parts of
-- signals: slices (static, descending, with bounds known only at run time,
-- of a signal parameter), a record element that is an array, and a slice
-- of an array of records. Each part looks at every one of its elements.
entity part_attributes is end part_attributes;
architecture a of part_attributes is
  type pair is record x : bit; y : integer; end record;
  type pairs is array (0 to 3) of pair;
  type rec is record v : bit_vector(0 to 3); n : integer; end record;
  signal s : bit_vector(0 to 7) := (others => '0');
  signal d : bit_vector(7 downto 0) := (others => '0');
  signal r : rec := ("0000", 0);
  signal p : pairs := (others => ('0', 0));

  procedure show(signal f : in bit_vector; name : string) is
  begin
    report name & " formal(2 to 3)'event=" & boolean'image(f(2 to 3)'event);
  end show;
begin
  s <= "00000010" after 2 ns, "00000010" after 4 ns, "00010010" after 6 ns;
  d <= "00000100" after 2 ns, "00100100" after 6 ns;
  r <= ("0100", 0) after 2 ns, ("0100", 5) after 6 ns;
  p <= (('0', 0), ('0', 0), ('0', 7), ('0', 0)) after 2 ns, (('1', 0), ('0', 0), ('0', 7), ('0', 0)) after 6 ns;

  process
    variable lo : integer := 4;
  begin
    wait on s'transaction;
    report "s at " & time'image(now) &
      " (4 to 7)'event=" & boolean'image(s(4 to 7)'event) &
      " (0 to 3)'event=" & boolean'image(s(0 to 3)'event) &
      " (4 to 7)'active=" & boolean'image(s(4 to 7)'active) &
      " (lo to lo+3)'event=" & boolean'image(s(lo to lo + 3)'event) &
      " (4 to 7)'last_event=" & time'image(s(4 to 7)'last_event) &
      " (0 to 3)'last_active=" & time'image(s(0 to 3)'last_active);
    show(s, "s");
  end process;

  process
  begin
    wait on d, r, p;
    report "at " & time'image(now) &
      " d(7 downto 4)'event=" & boolean'image(d(7 downto 4)'event) &
      " d(3 downto 0)'event=" & boolean'image(d(3 downto 0)'event) &
      " r.v'event=" & boolean'image(r.v'event) &
      " r.v'last_event=" & time'image(r.v'last_event) &
      " p(0 to 1)'event=" & boolean'image(p(0 to 1)'event) &
      " p(2 to 3)'event=" & boolean'image(p(2 to 3)'event);
  end process;
end a;
