-- 'REVERSE_RANGE of arrays whose bounds are known only at run time: formals
-- of unconstrained array types and constants sized by their values, both
-- directions, as loop ranges and index constraints.
entity reverse_ranges is
end;

architecture a of reverse_ranges is
  function reversed(p : bit_vector) return bit_vector is
    variable r : bit_vector(p'reverse_range);
  begin
    for j in p'reverse_range loop
      r(j) := p(p'left + p'right - j);
    end loop;
    return r;
  end;

  function right_to_left(p : bit_vector) return string is
    variable s : string(1 to p'length);
    variable n : integer := 1;
  begin
    for j in p'reverse_range loop
      s(n) := bit'image(p(j))(2);
      n := n + 1;
    end loop;
    return s;
  end;

  function down(n : positive) return bit_vector is
    variable r : bit_vector(n + 1 downto 2) := (others => '1');
  begin
    return r;
  end;

  function up(n : positive) return bit_vector is
    variable r : bit_vector(2 to n + 1) := (others => '1');
  begin
    return r;
  end;
begin
  process
    variable v : bit_vector(7 downto 0) := "11010000";
    variable w : bit_vector(0 to 3) := "1000";
    constant c : bit_vector := reversed(v);
    constant d : bit_vector := down(3);
    constant u : bit_vector := up(3);
  begin
    report "right to left " & right_to_left(v) & " " & right_to_left(w) & " " & right_to_left(c);
    report "reversed left " & integer'image(c'left) & " right " & integer'image(c'right)
      & " ascending " & boolean'image(c'ascending);
    for j in d'reverse_range loop
      report "d reverse " & integer'image(j);
    end loop;
    for j in u'reverse_range loop
      report "u reverse " & integer'image(j);
    end loop;
    for j in d'range loop
      report "d range " & integer'image(j);
    end loop;
    wait;
  end process;
end;
