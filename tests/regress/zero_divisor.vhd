-- A TIME divided by zero (an INTEGER, a REAL or a TIME divisor), a REAL
-- divided by 0.0 and an INTEGER mod or rem 0 stop the design at their line
-- as an integer division by zero does: the process goes no further.
-- Nonzero divisors, a TIME divisor whose low word is zero among them, give
-- their quotients; INTEGER'LOW mod and rem -1 are 0. One top entity per
-- divisor kind.
entity divider is
  generic (which : integer := -1);
end divider;
architecture rtl of divider is
begin
  process
    variable t : time := 900 ns;
    variable three : integer := 3;
    variable half : real := 0.5;
    variable high_word : time := 65536 fs * 65536;  -- low word zero
    variable low : integer := integer'low;
    variable minus_one : integer := -1;
    variable zero : integer := 0;
    variable zero_real : real := 0.0;
    variable zero_time : time := 0 fs;
    variable q : time;
    variable n : integer;
  begin
    report "by integer " & time'image(t / three);
    report "by literal " & time'image(t / 2);
    report "by real " & time'image(t / half);
    n := (high_word * 2) / high_word;
    report "by time " & integer'image(n);
    n := t / 300 ns;
    report "by literal time " & integer'image(n);
    report "real by real " & real'image(3.0 / half);
    report "mod and rem " & integer'image((-7) mod three) & " " & integer'image((-7) rem three);
    report "low mod and rem -1 " & integer'image(low mod minus_one) & " " & integer'image(low rem minus_one);
    case which is
      when 0 => q := t / zero;
      when 1 => q := t / zero_real;
      when 2 => n := t / zero_time;
      when 3 => q := t / 0;
      when 4 => half := 1.0 / zero_real;
      when 5 => n := 7 mod zero;
      when 6 => n := 7 rem zero;
      when others => null;
    end case;
    report "end";
    wait;
  end process;
end rtl;

entity zero_divisor_pass is end;
architecture rtl of zero_divisor_pass is
begin u : entity work.divider; end;

entity zero_divisor_integer is end;
architecture rtl of zero_divisor_integer is
begin u : entity work.divider generic map (0); end;

entity zero_divisor_real is end;
architecture rtl of zero_divisor_real is
begin u : entity work.divider generic map (1); end;

entity zero_divisor_time is end;
architecture rtl of zero_divisor_time is
begin u : entity work.divider generic map (2); end;

entity zero_divisor_literal is end;
architecture rtl of zero_divisor_literal is
begin u : entity work.divider generic map (3); end;

entity zero_divisor_real_by_real is end;
architecture rtl of zero_divisor_real_by_real is
begin u : entity work.divider generic map (4); end;

entity zero_divisor_mod is end;
architecture rtl of zero_divisor_mod is
begin u : entity work.divider generic map (5); end;

entity zero_divisor_rem is end;
architecture rtl of zero_divisor_rem is
begin u : entity work.divider generic map (6); end;
