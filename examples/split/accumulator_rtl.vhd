library mathlib;
use mathlib.saturate.all;
architecture rtl of accumulator is
  signal sum : level := 0;
begin
  process (clk)
  begin
    if clk'event and clk = '1' then
      sum <= add(sum, step, limit);
    end if;
  end process;
  total <= sum;
end;
