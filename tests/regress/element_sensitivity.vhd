-- Processes sensitive to an element of an array signal and to an element
-- of a record signal.
entity element_sensitivity is end element_sensitivity;
architecture a of element_sensitivity is
  type pair is record
    x, y : integer;
  end record;
  signal v : bit_vector(0 to 3);
  signal r : pair := (0, 0);
begin
  v(2) <= '1' after 10 ns;
  r.y <= 5 after 20 ns;
  watch_element : process (v(2))
  begin
    report "v(2) = " & bit'image(v(2));
  end process;
  watch_field : process (r.y)
  begin
    report "r.y = " & integer'image(r.y);
  end process;
end a;
