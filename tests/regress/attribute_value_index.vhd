-- Indexing and slicing the value of an attribute.
entity attribute_value_index is end;
architecture a of attribute_value_index is
  signal s : bit_vector(0 to 3) := "0101";
begin
  process
    variable x : integer := 42;
  begin
    wait for 2 ns;
    report integer'image(x)(1) & integer'image(1234)(2 to 3)
         & " " & bit'image(s'delayed(1 ns)(1)) & " " & bit'image(s'delayed(1 ns)(2));
    wait;
  end process;
end;
