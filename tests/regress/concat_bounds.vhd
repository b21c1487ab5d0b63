-- The bounds of concatenations passed to unconstrained formals, folded
-- (static operands) or computed at run time: ascending from the index
-- subtype's left bound of the array type.
entity concat_bounds is end;
architecture a of concat_bounds is
  procedure p(result : string) is
  begin
    report "left " & integer'image(result'left) & " right " & integer'image(result'right) & " " & result;
  end;
  type bv is array (natural range <>) of bit;
  procedure q(result : bv) is
  begin
    report "bv left " & integer'image(result'left) & " right " & integer'image(result'right);
  end;
  constant c : string := "1" & "2";
begin
  process
    variable u : string(7 to 8) := "uv";
  begin
    p("1" & "2");
    p(c);
    p("ab" & 'c');
    p('q' & u);
    p(u & "wx");
    q("1" & "0");
    wait;
  end process;
end;
