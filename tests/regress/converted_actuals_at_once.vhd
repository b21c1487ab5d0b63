-- In ports whose actuals functions convert take the converted value in
-- the same cycle as the actual: whole signals, slices and elements,
-- resolved actuals with several drivers, records, integers, generic
-- widths, a converted port passed on converted again, and the port's
-- attributes.
library ieee; use ieee.std_logic_1164.all;
package caa_conv is
  type pair is record hi : bit; lo : bit; end record;
  function bits(x : std_logic_vector) return bit_vector;
  function to_pair(x : std_logic_vector) return pair;
  function ones(x : std_logic_vector) return integer;
  function flip(x : bit_vector) return bit_vector;
  function level(x : std_logic) return bit;
end package;
package body caa_conv is
  function bits(x : std_logic_vector) return bit_vector is
  begin
    return to_bitvector(x);
  end function;
  function to_pair(x : std_logic_vector) return pair is
  begin
    return (hi => to_bit(x(x'left)), lo => to_bit(x(x'right)));
  end function;
  function ones(x : std_logic_vector) return integer is
    variable n : integer := 0;
  begin
    for i in x'range loop if x(i) = '1' then n := n + 1; end if; end loop;
    return n;
  end function;
  function flip(x : bit_vector) return bit_vector is
  begin
    return not x;
  end function;
  function level(x : std_logic) return bit is
  begin
    return to_bit(x);
  end function;
end package body;

library ieee; use ieee.std_logic_1164.all; use work.caa_conv.all;
entity caa_leaf is
  generic (ID : integer; W : integer := 2);
  port (d : in bit_vector(W - 1 downto 0); p : in pair := ('0', '0'); n : in integer := 0; b : in bit := '0';
        t : in std_logic_vector(1 downto 0) := "00");
end entity;
architecture rtl of caa_leaf is
begin
  process (d, p, n, b, t)
    variable last : bit_vector(W - 1 downto 0);
  begin
    last := d'last_value;
    report "leaf" & integer'image(ID) & " d=" & bit'image(d(W - 1)) & bit'image(d(0))
      & " p=" & bit'image(p.hi) & bit'image(p.lo) & " n=" & integer'image(n) & " b=" & bit'image(b)
      & " d'event=" & boolean'image(d'event) & " d'active=" & boolean'image(d'active)
      & " last=" & bit'image(last(0)) & " t=" & std_logic'image(t(1)) & std_logic'image(t(0));
  end process;
end architecture;

library ieee; use ieee.std_logic_1164.all; use work.caa_conv.all;
entity caa_mid is
  port (d : in bit_vector(3 downto 0));
end entity;
architecture rtl of caa_mid is
begin
  l: entity work.caa_leaf generic map (ID => 9, W => 4) port map (d => flip(d));
end architecture;

library ieee; use ieee.std_logic_1164.all; use work.caa_conv.all;
entity converted_actuals_at_once is end;
architecture bench of converted_actuals_at_once is
  signal s : std_logic_vector(3 downto 0) := "0000";
  signal r : std_logic_vector(1 downto 0) := "ZZ";
begin
  process begin
    s <= "1001"; wait for 10 ns;
    s <= "0110"; wait for 10 ns;
    s <= "0110"; wait for 10 ns;
    s <= "1111"; wait;
  end process;
  -- two drivers of a resolved vector
  r <= "1Z" after 5 ns, "ZZ" after 15 ns;
  r <= "Z0" after 7 ns, "ZZ" after 25 ns;
  process (s) begin
    report "bench s=" & std_logic'image(s(3)) & std_logic'image(s(0));
  end process;
  u1: entity work.caa_leaf generic map (ID => 1, W => 4) port map (d => bits(s), p => to_pair(s), n => ones(s), t => s(1 downto 0));
  u2: entity work.caa_leaf generic map (ID => 2) port map (d => bits(s(2 downto 1)), b => level(s(3)));
  u3: entity work.caa_leaf generic map (ID => 3) port map (d => bits(r), p => to_pair(r), b => level(r(0)), t => r);
  u4: entity work.caa_mid port map (d => bits(s));
end;
