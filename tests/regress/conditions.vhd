-- Conditions that combine comparisons with "and" and "or", in if, while,
-- exit and case statements.
entity conditions is
end conditions;

architecture rtl of conditions is
begin
  process
    variable i : integer := 0;
    variable steps : integer;
  begin
    wait for 1 ns;
    i := i + 1;
    if i = 2 or i = 4 then
      report "two or four";
    end if;
    case i is
      when 1 | 3 => report "one or three";
      when others => null;
    end case;
    steps := 0;
    while steps < 10 and not (steps = i) loop
      steps := steps + 1;
    end loop;
    assert steps = i report "while stopped early" severity error;
    steps := 0;
    loop
      steps := steps + 1;
      exit when steps > 5 or steps = i;
    end loop;
    assert steps = i report "exit taken early" severity error;
  end process;
end rtl;
