-- Bounds given by interface objects whose values come later: a parameter
-- declared with the class `constant` (its value comes with each call) and
-- a block's generic (its value comes from the generic map).
entity interface_bounds is
end interface_bounds;

architecture test of interface_bounds is
  constant size : integer := 3;
  signal s : string(1 to size) := "Hi!";

  function letters (constant n : in integer) return string is
    variable result : string(1 to n);
    variable ch : character := 'A';
  begin
    for i in result'range loop
      result(i) := ch;
      ch := character'succ(ch);
    end loop;
    return result;
  end;

  function filled (constant n : integer; c : character) return string is
    variable result : string(1 to n);
  begin
    result := (others => c);
    return result;
  end;
begin
  calls: process
  begin
    report "letters(1) = " & letters(1);
    report "letters(4) = " & letters(4) & ", length " & integer'image(letters(4)'length);
    report "filled(5) = " & filled(5, 'z');
    wait;
  end process;

  b: block
    generic (size : integer);
    generic map (size => size);
    port (p : in string(1 to size));
    port map (p => s);
  begin
    process
    begin
      report "block port: " & p & ", " & integer'image(p'left) & " to " & integer'image(p'right);
      wait;
    end process;
  end block;
end test;
