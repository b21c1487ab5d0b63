-- A REAL divided by an INTEGER made REAL: a nonzero integer gives the
-- quotient (a TIME divided by it too), a zero one (a variable or an integer
-- expression) stops the design at its line as an integer division by zero
-- does. One top entity per divisor.
entity real_of_integer_divider is
  generic (which : integer := -1);
end real_of_integer_divider;
architecture rtl of real_of_integer_divider is
begin
  process
    variable three : integer := 3;
    variable zero : integer := 0;
    variable t : time := 900 ns;
    variable x : real := 1.5;
  begin
    x := x / real(three);
    report "real by real(three) " & integer'image(integer(x * 1000.0));
    report "time by real(three) " & time'image(t / real(three));
    case which is
      when 0 => x := 1.0 / real(zero);
      when 1 => x := x / real(three - 3);
      when others => null;
    end case;
    report "end";
    wait;
  end process;
end rtl;

entity real_of_integer_pass is end;
architecture rtl of real_of_integer_pass is
begin u : entity work.real_of_integer_divider; end;

entity real_of_integer_zero is end;
architecture rtl of real_of_integer_zero is
begin u : entity work.real_of_integer_divider generic map (0); end;

entity real_of_integer_sum_zero is end;
architecture rtl of real_of_integer_sum_zero is
begin u : entity work.real_of_integer_divider generic map (1); end;
