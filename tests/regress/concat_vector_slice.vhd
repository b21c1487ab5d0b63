-- Concatenating a slice of an array of vectors with one more element.
entity concat_vector_slice is end;
architecture a of concat_vector_slice is
  subtype byte is bit_vector(7 downto 0);
  type byte_array is array (natural range <>) of byte;
begin
  process
    variable vv : byte_array(0 to 2) := (x"01", x"02", x"03");
    variable v : byte := x"ff";
    variable r : byte_array(0 to 2);
  begin
    r := vv(0 to 1) & v;
    report integer'image(r'length) & " " & bit'image(r(2)(0)) & bit'image(r(1)(1));
    r := v & vv(1 to 2);
    report bit'image(r(0)(7)) & bit'image(r(2)(0));
    wait;
  end process;
end;
