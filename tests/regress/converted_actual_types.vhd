-- In ports whose actuals are converted by functions returning an
-- unconstrained array (declared in a package and in the architecture):
-- the port keeps its own subtype. The unit samples its ports on a clock.
library ieee; use ieee.std_logic_1164.all;
package cat_conv is
  function bits(x : std_logic_vector) return bit_vector;
end package;
package body cat_conv is
  function bits(x : std_logic_vector) return bit_vector is
  begin
    return to_bitvector(x);
  end function;
end package body;

library ieee; use ieee.std_logic_1164.all;
entity cat_unit is
  port (clk : in bit; d : in bit_vector(3 downto 0); a : in bit_vector(0 to 2));
end entity;
architecture rtl of cat_unit is
begin
  process (clk) begin
    if clk = '1' then
      report "d=" & bit'image(d(3)) & bit'image(d(2)) & bit'image(d(1)) & bit'image(d(0))
        & " a=" & bit'image(a(0)) & bit'image(a(1)) & bit'image(a(2))
        & " d'left=" & integer'image(d'left) & " a'left=" & integer'image(a'left);
    end if;
  end process;
end architecture;

library ieee; use ieee.std_logic_1164.all; use work.cat_conv.all;
entity converted_actual_types is end;
architecture bench of converted_actual_types is
  function rev(x : bit_vector) return bit_vector is
    variable r : bit_vector(x'length - 1 downto 0);
  begin
    for i in 0 to x'length - 1 loop r(i) := x(x'right + i * (x'left - x'right) / (x'length - 1)); end loop;
    return r;
  end function;
  signal clk : bit := '0';
  signal s : std_logic_vector(3 downto 0) := "0000";
  signal b : bit_vector(2 downto 0) := "000";
begin
  process begin
    for i in 1 to 3 loop wait for 5 ns; clk <= '1'; wait for 5 ns; clk <= '0'; end loop; wait;
  end process;
  process begin
    s <= "1001"; b <= "110"; wait for 10 ns;
    s <= "0111"; b <= "011"; wait for 10 ns;
    s <= "1100"; b <= "100"; wait;
  end process;
  u1: entity work.cat_unit port map (clk => clk, d => bits(s), a => rev(b));
end;
