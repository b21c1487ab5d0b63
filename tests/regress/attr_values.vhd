-- Attributes of types, scalars and arrays, the string conversions and the
-- values of user-defined attributes.
entity attr_values is
  attribute tag : string;
  attribute tag of attr_values : entity is "top";
  attribute level : integer;
  attribute level of attr_values : entity is 20;
end;
architecture t of attr_values is
  attribute level of t : architecture is 30;
  type color is (red, green, blue);
  subtype small is integer range 3 to 9;
  type arr is array (3 downto 0) of bit;
  signal s : bit := '0';
  attribute weight : integer;
  attribute weight of s : signal is 42;
begin
  process
    variable c : character;
    variable i : integer := 3;
    variable bv : bit_vector(7 downto 2);
    variable str : string(1 to 8) := "abcdefgh";
  begin
    report integer'image(small'low) & " " & integer'image(small'high) & " " & integer'image(small'right);
    report color'image(color'succ(red)) & " " & color'image(color'pred(blue)) & " " & color'image(color'leftof(green))
      & " " & color'image(color'rightof(green));
    report integer'image(color'pos(blue)) & " " & color'image(color'val(1));
    c := character'val(200);
    report integer'image(character'pos(c)) & " " & integer'image(character'pos(character'val(255)))
      & " " & boolean'image(c > 'z');
    i := integer'value("  -42 ");
    report integer'image(i + 1) & " " & color'image(color'value("BLUE"));
    report real'image(real'value("2.5"));
    report time'image(time'value("3 us")) & " " & time'image(time'val(7)) & " " & integer'image(time'pos(12 ns));
    report boolean'image(bv'ascending) & " " & integer'image(bv'left) & " " & integer'image(bv'low)
      & " " & integer'image(bv'high) & " " & integer'image(bv'length);
    report boolean'image(arr'ascending) & " " & integer'image(arr'right) & " " & integer'image(arr'length);
    i := 3;
    report integer'image(str(2 to i)'length) & " " & integer'image(str(i to 7)'left) & " " & integer'image(str(i to 7)'high)
      & " " & boolean'image(str(i to 7)'ascending);
    report integer'image(s'weight) & " " & attr_values'tag & " " & integer'image(attr_values'level)
      & " " & integer'image(t'level);
    wait;
  end process;
end;
