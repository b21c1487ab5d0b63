-- Out ports with defaults whose actuals are elements of vectors of which
-- the parent drives other elements: the element takes the port's default
-- (resolved std_logic and unresolved bit).
library ieee; use ieee.std_logic_1164.all;
entity od_drv is
  port (q : out std_logic := '0');
end entity od_drv;
architecture rtl of od_drv is
begin
end architecture rtl;

entity od_bit is
  port (q : out bit := '1');
end entity od_bit;
architecture rtl of od_bit is
begin
end architecture rtl;

library ieee; use ieee.std_logic_1164.all;
entity out_default_element is end;
architecture bench of out_default_element is
  signal v : std_logic_vector(0 to 2);
  signal w : bit_vector(3 downto 0) := "0000";
  function str(x : std_logic_vector) return string is
    constant c : string(1 to 9) := "UX01ZWLH-";
    variable r : string(1 to x'length);
    variable k : positive := 1;
  begin
    for i in x'range loop
      r(k) := c(std_logic'pos(x(i)) + 1);
      k := k + 1;
    end loop;
    return r;
  end function;
begin
  v(0) <= '1';
  u : entity work.od_drv port map (q => v(1));
  w(0) <= '1';
  b : entity work.od_bit port map (q => w(2));
  process begin
    wait for 1 ns;
    report "v=" & str(v) & " w=" & bit'image(w(3)) & bit'image(w(2)) & bit'image(w(1)) & bit'image(w(0));
    wait;
  end process;
end;
