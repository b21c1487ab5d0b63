-- An accumulator that adds its step at every rising clock edge and stops
-- at its limit; its architecture is in accumulator_rtl.vhd.
library mathlib;
use mathlib.saturate.all;
entity accumulator is
  generic (limit : level := 100);
  port (clk : in bit; step : in level; total : out level);
end;
