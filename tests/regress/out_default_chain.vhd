-- Out ports with defaults: one not driven by its entity whose actual is
-- an element of a vector the parent drives elsewhere (the element takes
-- the default), one not driven whose whole actual the parent drives (no
-- source: the parent's value), and a chain of registers whose ports are
-- elements of one vector (each register's driver starts from the default).
library ieee; use ieee.std_logic_1164.all;
entity odc_drv is
  port (q : out std_logic := '0');
end entity odc_drv;
architecture rtl of odc_drv is
begin
end architecture rtl;
library ieee; use ieee.std_logic_1164.all;
entity odc_reg is
  port (d : in std_logic; q : out std_logic := '0');
end entity odc_reg;
architecture rtl of odc_reg is
begin
  process (d) begin
    if d = '1' then q <= d; end if;
  end process;
end architecture rtl;
library ieee; use ieee.std_logic_1164.all;
entity out_default_chain is end;
architecture bench of out_default_chain is
  signal v : std_logic_vector(0 to 2);
  signal s : std_logic;
  signal ch : std_logic_vector(0 to 3);
  function image(x : std_logic_vector) return string is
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
  u : entity work.odc_drv port map (q => v(1));
  s <= 'Z';
  w : entity work.odc_drv port map (q => s);
  ch(0) <= '0', '1' after 2 ns;
  g : for i in 0 to 2 generate
    r : entity work.odc_reg port map (d => ch(i), q => ch(i + 1));
  end generate;
  process begin
    wait for 1 ns;
    report "v=" & image(v) & " s=" & std_logic'image(s) & " ch=" & image(ch);
    wait for 2 ns;
    report "ch=" & image(ch);
    wait;
  end process;
end;
