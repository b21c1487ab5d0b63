-- The bounds of a generic of an unconstrained array type come from the
-- instance's actual; the default's bounds hold only when it is left open.
entity gsb_child is
  generic (name : string := "abc"; bits : bit_vector := "01");
end entity;
architecture a of gsb_child is
begin
  process
  begin
    report name & ": length " & integer'image(name'length) & " left " & integer'image(name'left)
      & " right " & integer'image(name'right) & " bits " & integer'image(bits'left)
      & " to " & integer'image(bits'right);
    for i in name'range loop
      report "  " & integer'image(i) & " " & name(i);
    end loop;
    wait;
  end process;
end architecture;

entity generic_string_bounds is
end entity;
architecture a of generic_string_bounds is
  constant s : string(3 to 7) := "hello";
  constant b : bit_vector(5 downto 2) := "1010";
begin
  u1: entity work.gsb_child generic map (name => "wxyz12");
  u2: entity work.gsb_child generic map (name => s, bits => b);
  u3: entity work.gsb_child;
end architecture;
