-- A configuration declaration binds a component instance whose out port
-- is written through a conversion function (inv(q_c) => a), the port's
-- width read from a generic: the converted value reaches the actual.
package cfc_conv is
  function inv(x : bit_vector) return bit_vector;
end package;
package body cfc_conv is
  function inv(x : bit_vector) return bit_vector is begin return not x; end function;
end package body;
entity cfc_unit is
  generic (W : integer := 2);
  port (clk : in bit; d : in bit_vector(W - 1 downto 0); q : out bit_vector(W - 1 downto 0));
end entity;
architecture rtl of cfc_unit is
begin
  process (clk) begin
    if clk = '1' then q <= d; end if;
  end process;
end architecture;
use work.cfc_conv.all;
entity config_formal_conversion_tb is end;
architecture bench of config_formal_conversion_tb is
  component cfc_unit_c is
    generic (W_c : integer);
    port (clk_c : in bit; d_c : in bit_vector(W_c - 1 downto 0); q_c : out bit_vector(W_c - 1 downto 0));
  end component;
  signal clk : bit := '0';
  signal s, a : bit_vector(3 downto 0) := "0000";
begin
  clk <= '1' after 5 ns, '0' after 10 ns, '1' after 15 ns;
  s <= "0101" after 2 ns;
  u: cfc_unit_c generic map (W_c => 4) port map (clk_c => clk, d_c => s, inv(q_c) => a);
  process (a) begin
    report "a=" & bit'image(a(3)) & bit'image(a(2)) & bit'image(a(1)) & bit'image(a(0));
  end process;
end;
configuration config_formal_conversion of config_formal_conversion_tb is
  for bench
    for u : cfc_unit_c use entity work.cfc_unit(rtl) generic map (W => W_c) port map (clk => clk_c, d => d_c, q => q_c); end for;
  end for;
end configuration;
