-- A slice runs in the direction of its prefix's index range: a non-null
-- slice of a descending parameter written with `to` stops the run, even
-- with both bounds inside the range; null slices and slices in the
-- prefix's direction read their elements.
entity slice_direction is
end entity;

architecture a of slice_direction is
  procedure show(x : bit_vector; l, r : integer) is
    variable part : bit_vector(1 to 2);
  begin
    report "downto slice " & bit'image(x(l downto r)(l)) & bit'image(x(l downto r)(r));
    report "null slice length " & integer'image(x(r - 1 downto l)'length);
    part := x(r to l);
    report "wrong direction " & bit'image(part(1)) & bit'image(part(2));
  end procedure;
begin
  process
    variable a : bit_vector(3 downto 0) := "1100";
    variable i : integer := 2;
  begin
    report "null slice of a variable " & integer'image(a(i to 1)'length);
    show(a, 2, 1);
    report "not reached";
    wait;
  end process;
end architecture;
