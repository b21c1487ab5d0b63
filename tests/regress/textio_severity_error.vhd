-- With std_logic_textio in use (whose package body declares an enumeration
-- literal ERROR), `severity ERROR` is the predefined severity level, in a
-- report, an assertion, a concurrent assertion and a procedure.
library ieee;
use ieee.std_logic_1164.all;
use ieee.std_logic_textio.all;
use std.textio.all;

entity textio_severity_error is
end textio_severity_error;

architecture a of textio_severity_error is
  signal output : std_logic_vector(31 downto 0) := (others => '0');
  procedure check(got, want : std_logic_vector) is
  begin
    assert got = want report "mismatch in check" severity ERROR;
  end;
begin
  assert output(0) = '0' report "concurrent" severity ERROR;

  process
    variable bytes : std_logic_vector(31 downto 0);
    variable l : line;
  begin
    wait for 100 ns;
    l := new string'("213210D2");
    hread(l, bytes);
    if output /= bytes then
      report "RESULT MISMATCH! Least significant bytes failed" severity ERROR;
    else
      report "Least significant bytes successful" severity note;
    end if;
    assert bytes(3 downto 0) = "0000" report "low nibble " & std_logic'image(bytes(1)) severity ERROR;
    check(bytes(7 downto 0), x"D2");
    check(bytes(7 downto 0), x"00");
    output <= (others => '1');
    wait for 1 ns;
    report "level " & severity_level'image(ERROR) severity WARNING;
    wait;
  end process;
end a;
