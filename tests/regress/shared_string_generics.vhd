-- String generics with defaults in instances of one entity: each instance
-- reads its own actual (named, positional, of another length, with
-- descending bounds) or the default when the generic is left open, and a
-- generic mapped after a string generic keeps its own value.
entity shared_string_generics_unit is
  generic (name : string := "none"; k : integer := 7; tag : string := "dflt");
end shared_string_generics_unit;

architecture a of shared_string_generics_unit is
begin
  process begin
    wait for k * 1 ns;
    report "[" & name & "] k=" & integer'image(k) & " tag=[" & tag & "]";
    wait;
  end process;
end a;

entity shared_string_generics is end shared_string_generics;
architecture a of shared_string_generics is
  constant down : string(5 downto 2) := "wxyz";
begin
  n1 : entity work.shared_string_generics_unit generic map (name => "abc", k => 1);
  n2 : entity work.shared_string_generics_unit generic map ("xy", 2, "t2");
  n3 : entity work.shared_string_generics_unit;
  n4 : entity work.shared_string_generics_unit generic map (name => "a longer string", k => 4);
  n5 : entity work.shared_string_generics_unit generic map (name => down, k => 5, tag => "");
  n6 : entity work.shared_string_generics_unit generic map (k => 6, tag => "only the tag");
end a;
