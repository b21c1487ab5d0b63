-- Operators called in prefix form with named association: a user "<" with
-- its formals in order and reversed, and a user "-" mixing a positional
-- and a named actual.
entity operator_named_actuals is
end operator_named_actuals;

architecture a of operator_named_actuals is
  type level is (low, mid, high);
  function "<" (l1, l2 : bit_vector) return boolean is
  begin
    return l1(l1'left) = '1' and l2(l2'left) = '0';
  end function;
  function "-" (a : level; b : integer) return level is
  begin
    return level'val(level'pos(a) - b);
  end function;
begin
  process
    constant x : bit_vector := "10";
    constant y : bit_vector := "01";
  begin
    report "in order " & boolean'image("<"(l1 => x, l2 => y));
    report "reversed " & boolean'image("<"(l2 => x, l1 => y));
    report "mixed " & level'image("-"(high, b => 2));
    wait;
  end process;
end architecture;
