-- TIME results outside the 64-bit count stop the design with the line of
-- the statement (value out of range). The results at the very ends of the
-- range are still made; then the operation chosen by `which` overflows.
-- One top entity per operation.
entity time_arithmetic is
  generic (which : integer := -1);
end time_arithmetic;
architecture rtl of time_arithmetic is
begin
  process
    variable big : time := time'high;
    variable low : time := time'low;
    variable t : time;
    variable two : integer := 2;
    variable minus_one : integer := -1;
    variable minus_two : integer := -2;
  begin
    t := big - 1 fs + 1 fs;
    report "sum " & time'image(t);
    t := low + 1 fs - 1 fs;
    report "difference " & time'image(t);
    t := -big;
    report "negation " & time'image(t);
    t := abs (low + 1 fs);
    report "magnitude " & time'image(t);
    t := (low / 2) * two;
    report "product " & time'image(t);
    t := (low / (-2)) * minus_two;
    report "negative product " & time'image(t);
    t := low / 4 * 4;
    report "constant product " & time'image(t);
    t := low / 1;
    report "quotient " & time'image(t);
    case which is
      when 0 => t := big + 1 fs;
      when 1 => t := low - big;
      when 2 => t := -low;
      when 3 => t := abs low;
      when 4 => t := two * (big / 2 + 1 fs);
      when 5 => t := big * 3;
      when 6 => t := low / minus_one;
      when others => null;
    end case;
    report "end " & time'image(t);
    wait;
  end process;
end rtl;

entity time_overflow_pass is end;
architecture rtl of time_overflow_pass is
begin u : entity work.time_arithmetic; end;

entity time_overflow_sum is end;
architecture rtl of time_overflow_sum is
begin u : entity work.time_arithmetic generic map (0); end;

entity time_overflow_difference is end;
architecture rtl of time_overflow_difference is
begin u : entity work.time_arithmetic generic map (1); end;

entity time_overflow_negation is end;
architecture rtl of time_overflow_negation is
begin u : entity work.time_arithmetic generic map (2); end;

entity time_overflow_abs is end;
architecture rtl of time_overflow_abs is
begin u : entity work.time_arithmetic generic map (3); end;

entity time_overflow_product is end;
architecture rtl of time_overflow_product is
begin u : entity work.time_arithmetic generic map (4); end;

entity time_overflow_constant_product is end;
architecture rtl of time_overflow_constant_product is
begin u : entity work.time_arithmetic generic map (5); end;

entity time_overflow_quotient is end;
architecture rtl of time_overflow_quotient is
begin u : entity work.time_arithmetic generic map (6); end;
