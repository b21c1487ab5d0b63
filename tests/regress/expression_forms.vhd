-- Expression and statement forms that once stopped the code generator,
-- each reported with its value.
entity expression_forms is end expression_forms;
architecture a of expression_forms is
  type ints is array (integer range <>) of integer;
  type pair is record
    x, y : integer;
  end record;
  type pairs is array (integer range <>) of pair;
  type times is array (integer range <>) of time;
  type five is array (1 to 5) of integer;
  type five_access is access five;
  type ints_access is access ints;
  -- A loop over the range of an unconstrained parameter: its direction is
  -- known only at run time.
  function kind_of(s : string) return integer is
    variable k : integer;
    subtype two is string(1 to 2);
  begin
    -- A case on an array: the choices are compared whole.
    case two'(s) is
      when "ab" => k := 1;
      when "cd" | "ef" => k := 2;
      when others => k := 3;
    end case;
    return k;
  end;
  function digits(v : ints) return integer is
    variable acc : integer := 0;
  begin
    for i in v'range loop
      acc := acc * 10 + v(i);
    end loop;
    return acc;
  end;
  signal code : bit_vector(1 to 2) := "00";
  signal decoded : integer := -1;
begin
  with code select
    decoded <= 0 when "00", 1 when "01", 2 when "10" | "11";
  code <= "10" after 1 ns, "01" after 2 ns;
  watch : process (decoded)
  begin
    report "decoded = " & integer'image(decoded);
  end process;
  process
    variable up : ints(1 to 3) := (1, 2, 3);
    variable down : ints(3 downto 1) := (1, 2, 3);
    variable none : ints(1 to 0);
    variable two : pairs(1 to 2) := ((1, 2), (3, 4));
    variable three : pairs(1 to 3);
    variable both : pairs(1 to 2);
    variable p : pair := (5, 6);
    variable t3 : times(1 to 3);
    variable fa : five_access := new five'(1, 2, 3, 4, 5);
    variable b1, b2 : boolean := true;
    variable b3 : boolean := false;
    variable p1 : bit := '0';
    variable p2 : bit := '1';
    variable ia : ints_access := new ints'(10, 20, 30);
  begin
    report "loop over 1 to 3: " & integer'image(digits(up));
    report "loop over 3 downto 1: " & integer'image(digits(down));
    report "loop over a null range: " & integer'image(digits(none));
    -- Concatenation with an element of a composite type.
    three := two & p;
    report "pairs & pair: " & integer'image(three(3).x) & integer'image(three(3).y) & integer'image(three(1).y);
    three := p & two;
    report "pair & pairs: " & integer'image(three(1).x) & integer'image(three(2).x) & integer'image(three(3).y);
    both := p & p;
    report "pair & pair: " & integer'image(both(1).y) & integer'image(both(2).x);
    t3 := t3(1 to 2) & 3 ns;
    report "times & time: " & time'image(t3(3)) & " " & time'image(t3(1));
    -- A qualified positional aggregate of an unconstrained type has its own
    -- length, whatever the target.
    up := ints'(7, 8, 9);
    report "case on strings: " & integer'image(kind_of("ab")) & integer'image(kind_of("ef")) & integer'image(kind_of("zz"));
    -- Elements and slices of arrays reached through access values.
    fa(3) := 9;
    ia(ia'left + 1) := 21;
    up := fa(2 to 4);
    report "through access: " & integer'image(fa(1)) & integer'image(fa(3)) & integer'image(up(3)) &
           " " & integer'image(ia(ia'left + 1)) & " " & integer'image(ia(ia'left to ia'left + 1)(ia'left));
    report "element & element compared: " & boolean'image((p2 & p1) = "10") & " " & boolean'image((p1 & p2) = "10");
    -- Short-circuit operators whose operand is an exclusive or.
    report "and/or over xor: " & boolean'image(b1 and (b2 xor b3)) & " " & boolean'image((b2 xor b3) and b1) & " " &
           boolean'image(not b1 or (b2 xor b2));
    report "qualified aggregate: " & integer'image(up(1)) & integer'image(up(3));
    wait;
  end process;
end a;
