-- Out and buffer ports converted on the formal side: a whole unresolved
-- actual takes the converted value in the cycle the port changes, and
-- starts from the converted initial value of the port.
package cfa_conv is
  function inv(x : bit_vector) return bit_vector;
  function count(x : integer) return bit_vector;
  function wide(x : bit_vector) return integer;
end package;
package body cfa_conv is
  function inv(x : bit_vector) return bit_vector is begin return not x; end function;
  function count(x : integer) return bit_vector is
    variable r : bit_vector(2 downto 0) := "000";
  begin
    for i in 0 to 2 loop if (x / 2 ** i) mod 2 = 1 then r(i) := '1'; end if; end loop;
    return r;
  end function;
  function wide(x : bit_vector) return integer is
    variable n : integer := 0;
  begin
    for i in x'range loop n := n * 2; if x(i) = '1' then n := n + 1; end if; end loop;
    return n;
  end function;
end package body;

entity cfa_unit is
  port (d : in bit_vector(1 downto 0); q : out bit_vector(1 downto 0); r : out bit_vector(1 downto 0) := "10";
        n : out integer range 0 to 7; b : buffer bit_vector(1 downto 0));
end entity;
architecture rtl of cfa_unit is
begin
  q <= d; r <= d; b <= not d;
  n <= 2 * bit'pos(d(1)) + bit'pos(d(0)) + 1;
end architecture;

use work.cfa_conv.all;
entity cfa_mid is
  port (d : in bit_vector(1 downto 0); m : out integer);
end entity;
architecture rtl of cfa_mid is
begin
  u: entity work.cfa_unit port map (d => d, wide(q) => m, r => open, n => open, b => open);
end architecture;

use work.cfa_conv.all;
entity converted_formals_at_once is end;
architecture bench of converted_formals_at_once is
  signal s, a, c, e : bit_vector(1 downto 0) := "00";
  signal k : bit_vector(2 downto 0) := "000";
  signal m : integer := 0;
begin
  process begin s <= "01"; wait for 10 ns; s <= "10"; wait for 10 ns; s <= "10"; wait; end process;
  x: entity work.cfa_unit port map (d => s, inv(q) => a, inv(r) => c, count(n) => k, inv(b) => e);
  y: entity work.cfa_mid port map (d => s, m => m);
  process (s, a, c, k, e, m) begin
    report "s=" & bit'image(s(1)) & bit'image(s(0)) & " a=" & bit'image(a(1)) & bit'image(a(0))
      & " c=" & bit'image(c(1)) & bit'image(c(0)) & " k=" & bit'image(k(2)) & bit'image(k(1)) & bit'image(k(0))
      & " e=" & bit'image(e(1)) & bit'image(e(0)) & " m=" & integer'image(m);
  end process;
end;
