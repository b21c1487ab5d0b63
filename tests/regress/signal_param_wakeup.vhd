-- Signals assigned through signal parameters of unconstrained array types
-- (whole actuals, a slice actual, a resolved actual, with and without a
-- delay) resume the processes that wait on them.
library ieee; use ieee.std_logic_1164.all;
package spw_pkg is
  procedure drive(signal s : out bit_vector; constant n : in bit_vector);
  procedure drive_later(signal s : out bit_vector; constant n : in bit_vector);
  procedure drive_logic(signal s : out std_logic_vector; constant n : in std_logic_vector);
end package spw_pkg;
package body spw_pkg is
  procedure drive(signal s : out bit_vector; constant n : in bit_vector) is
  begin
    s <= n;
  end procedure;
  procedure drive_later(signal s : out bit_vector; constant n : in bit_vector) is
  begin
    s <= n after 2 ns;
  end procedure;
  procedure drive_logic(signal s : out std_logic_vector; constant n : in std_logic_vector) is
  begin
    s <= n;
  end procedure;
end package body spw_pkg;
library ieee; use ieee.std_logic_1164.all;
use work.spw_pkg.all;
entity signal_param_wakeup is end;
architecture bench of signal_param_wakeup is
  signal sv, bv, bw, bd : bit_vector(3 downto 0);
  signal wide : bit_vector(7 downto 0);
  signal sl, bl : std_logic_vector(3 downto 0) := "0000";
  signal en : std_logic := '1';
  function str(v : bit_vector) return string is
    variable r : string(1 to v'length);
  begin
    for i in v'range loop
      r(v'left - i + 1) := character'val(bit'pos(v(i)) + 48);
    end loop;
    return r;
  end function;
begin
  bv <= sv;
  bw <= wide(5 downto 2);
  bl <= sl when en = '1' else (others => 'Z');
  process (sv) begin
    bd <= not sv;
  end process;
  process begin
    wait for 1 ns;
    drive(sv, "0101");
    drive(wide(5 downto 2), "1001");
    drive_logic(sl, "01HL");
    wait for 1 ns;
    report "t=2 bv=" & str(bv) & " bd=" & str(bd) & " bw=" & str(bw) & " bl(1)=" & std_logic'image(bl(1));
    drive_later(sv, "1100");
    drive(wide(5 downto 2), "0110");
    drive_logic(sl, "1010");
    wait for 1 ns;
    report "t=3 bv=" & str(bv) & " bw=" & str(bw) & " bl(1)=" & std_logic'image(bl(1));
    wait for 2 ns;
    report "t=5 bv=" & str(bv) & " bd=" & str(bd);
    wait;
  end process;
end;
