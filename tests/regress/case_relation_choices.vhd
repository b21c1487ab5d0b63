-- Relations as the choices of a case over BOOLEAN: a comparison of string
-- constants and one of integer constants, in a case statement and in a
-- selected signal assignment.
entity case_relation_choices is
end case_relation_choices;

architecture a of case_relation_choices is
  constant c1 : string(1 to 2) := "ab";
  constant n : integer := 5;
  signal flag : boolean := false;
  signal picked : integer := 0;
begin
  with flag select
    picked <= 1 when n > 3,
              2 when n <= 3;
  process
  begin
    case true is
      when c1 = "ab" => report "strings equal";
      when false => report "FAILED" severity failure;
    end case;
    case n < 2 is
      when n = 5 => report "FAILED" severity failure;
      when c1 /= "ab" => report "integers compared";
    end case;
    wait for 1 ns;
    report "picked " & integer'image(picked);
    flag <= true;
    wait for 1 ns;
    report "picked " & integer'image(picked);
    wait;
  end process;
end a;
