-- A guarded assignment disconnects only a guarded signal (of kind bus or
-- register) while its guard is false; a resolved signal of neither kind
-- keeps the value last assigned, and a register keeps its value when
-- all its drivers are disconnected.
library ieee; use ieee.std_logic_1164.all;
entity guarded_kinds is end guarded_kinds;
architecture a of guarded_kinds is
  signal clk, en : std_logic := '0';
  signal gq : std_logic := '0';
  signal gb : std_logic bus := '0';
  signal gr : std_logic register := '0';
begin
  b : block (en = '1') begin gq <= guarded clk; gb <= guarded clk; gr <= guarded clk; end block;
  process begin
    wait for 1 ns; report "gq=" & std_logic'image(gq) & " gb=" & std_logic'image(gb) & " gr=" & std_logic'image(gr);
    en <= '1'; clk <= '1';
    wait for 1 ns; report "gq=" & std_logic'image(gq) & " gb=" & std_logic'image(gb) & " gr=" & std_logic'image(gr);
    en <= '0';
    wait for 1 ns; report "gq=" & std_logic'image(gq) & " gb=" & std_logic'image(gb) & " gr=" & std_logic'image(gr);
    wait;
  end process;
end;
