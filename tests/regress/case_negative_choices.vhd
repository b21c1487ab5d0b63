-- Case choices that are negative literals, alone, among others, in
-- parentheses, of a subtype and of a signal selector; aggregates with
-- negative index choices.
entity case_negative_choices is end entity;
architecture a of case_negative_choices is
  type neg_array is array (-5 to -1) of integer;
  constant c_neg : integer := -3;
  signal s : integer := 0;
  signal sel, kind : integer;
  constant k_neg : neg_array := (-5 => 50, -2 | -4 => 20, others => 0);
  function classify(x : integer) return string is
  begin
    case x is
      when 1 | 3 | -4 => return "a";
      when (-2) => return "b";
      when -7 to -5 => return "c";
      when c_neg => return "d";
      when -(1) => return "e";
      when 0 => return "zero";
      when others => return "-";
    end case;
  end function;
begin
  process
    variable v : integer;
    variable arr : neg_array := (-5 => 50, -4 => 40, -1 => 10, others => 0);
    variable arr2 : neg_array := (-2 | -3 => 7, others => 1);
  begin
    for i in -8 to 4 loop
      v := i;
      report integer'image(i) & " " & classify(v);
    end loop;
    for i in arr'range loop
      report "arr(" & integer'image(i) & ")=" & integer'image(arr(i)) & " arr2=" & integer'image(arr2(i));
    end loop;
    for i in -5 to -3 loop
      s <= i;
      wait for 1 ns;
    end loop;
    wait;
  end process;
  with s select
    sel <= 1 when -4, 2 when -5 | -3, 0 when others;
  process (sel, kind)
  begin
    report "sel " & integer'image(sel) & " kind " & integer'image(kind) & " k_neg(-4)=" & integer'image(k_neg(-4)) & " k_neg(-5)=" & integer'image(k_neg(-5));
  end process;
  process (s)
  begin
    case s is
      when -4 => kind <= 4;
      when -5 | -3 => kind <= 53;
      when others => kind <= 0;
    end case;
  end process;
end architecture;
