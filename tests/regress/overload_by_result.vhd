-- Functions that differ only in their result type, the other operand of a
-- relation picking one: on the left and on the right of "=" and "/=".
entity overload_by_result is
end overload_by_result;

architecture a of overload_by_result is
  type color is (red, green);
  type shape is (round, square);
  function pick (s : string) return color is
  begin
    return green;
  end function;
  function pick (s : string) return shape is
  begin
    return square;
  end function;
begin
  process
  begin
    report "color " & boolean'image(pick("x") = green);
    report "shape " & boolean'image(pick("x") = square);
    report "not round " & boolean'image(pick("x") /= round);
    report "right " & boolean'image(red = pick("y"));
    wait;
  end process;
end architecture;
