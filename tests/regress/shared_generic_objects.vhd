-- A constant of a subtype and a process variable bounded by a generic that
-- instances of one entity map to different values or leave open.
entity shared_generic_objects_unit is generic (n : natural := 2); end;
architecture a of shared_generic_objects_unit is
  subtype word is bit_vector(n - 1 downto 0);
  constant ones : word := (others => '1');
begin
  process
    variable t : bit_vector(n - 1 downto 0) := (others => '0');
  begin
    t(0) := '1';
    report "n=" & integer'image(n) & " t'length=" & integer'image(t'length) & " ones'length=" & integer'image(ones'length);
    wait;
  end process;
end;
entity shared_generic_objects is end;
architecture t of shared_generic_objects is
begin
  u1 : entity work.shared_generic_objects_unit generic map (n => 4);
  u2 : entity work.shared_generic_objects_unit generic map (n => 8);
  u3 : entity work.shared_generic_objects_unit;
end;
