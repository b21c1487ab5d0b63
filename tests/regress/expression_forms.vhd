-- Expression and statement forms that once stopped the code generator,
-- each reported with its value.
entity expression_forms is end expression_forms;
architecture a of expression_forms is
  type ints is array (integer range <>) of integer;
  -- A loop over the range of an unconstrained parameter: its direction is
  -- known only at run time.
  function digits(v : ints) return integer is
    variable acc : integer := 0;
  begin
    for i in v'range loop
      acc := acc * 10 + v(i);
    end loop;
    return acc;
  end;
begin
  process
    variable up : ints(1 to 3) := (1, 2, 3);
    variable down : ints(3 downto 1) := (1, 2, 3);
    variable none : ints(1 to 0);
  begin
    report "loop over 1 to 3: " & integer'image(digits(up));
    report "loop over 3 downto 1: " & integer'image(digits(down));
    report "loop over a null range: " & integer'image(digits(none));
    wait;
  end process;
end a;
