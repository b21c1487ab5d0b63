-- Configuration specifications whose port maps associate ports with parts
-- of the component's ports: element by element (an entity port from
-- elements of a component port of the same name or of another name), and
-- whole entity ports from elements of a component port; the instances'
-- actuals are whole signals, slices running the other way and element
-- associations. An instance's own element associations onto an array
-- indexed the other way keep each element where its index puts it.
library ieee; use ieee.std_logic_1164.all;
entity pair is
  port (c : in bit_vector(0 to 1); y : out bit_vector(0 to 1));
end pair;
architecture a of pair is
begin
  y <= c;
end a;

library ieee; use ieee.std_logic_1164.all;
entity two is
  port (a, b : in bit; q : out bit_vector(1 downto 0); t : inout std_logic_vector(0 to 1));
end two;
architecture a of two is
begin
  q <= a & b;
  t <= "1Z" when a = '1' else "Z0";
end a;

library ieee; use ieee.std_logic_1164.all;
entity config_spec_parts is end config_spec_parts;
architecture rtl of config_spec_parts is
  component pair port (c : in bit_vector(0 to 1); y : out bit_vector(0 to 1)); end component;
  component swap port (d : in bit_vector(1 downto 0); z : out bit_vector(0 to 1)); end component;
  component bits port (s0, s1 : in bit; o : out bit_vector(0 to 1); io : inout std_logic_vector(1 downto 0)); end component;
  signal cc : bit_vector(0 to 1) := "10";
  signal big : bit_vector(7 downto 0) := "00100000";
  signal z1, z2, z3, z4 : bit_vector(0 to 1);
  signal d : bit_vector(1 downto 0) := "10";
  signal o1 : bit_vector(5 downto 4);
  signal w : std_logic_vector(3 downto 0) := "LLHH";
  signal one : bit := '1';
  -- the entity port from elements of the component port of the same name
  for u1 : pair use entity work.pair port map (c(0) => c(1), c(1) => c(0), y => y);
  -- from elements of a component port of another name
  for u2, u3 : swap use entity work.pair port map (c(0) => d(0), c(1) => d(1), y(1) => z(0), y(0) => z(1));
  -- whole entity ports from elements of component ports
  for u4 : bits use entity work.two port map (a => s1, b => s0, q(1) => o(0), q(0) => o(1), t => io);
begin
  u1 : pair port map (c => cc, y => z1);
  u2 : swap port map (d => big(5 downto 4), z => z2);
  u3 : swap port map (d(1) => one, d(0) => cc(1), z(0) => z3(1), z(1) => z3(0));
  u4 : bits port map (s0 => big(5), s1 => one, o => o1, io => w(2 downto 1));
  u5 : entity work.pair port map (c(0) => d(0), c(1) => d(1), y => z4);
  process begin
    wait for 1 ns;
    report "z1=" & bit'image(z1(0)) & bit'image(z1(1)) & " z2=" & bit'image(z2(0)) & bit'image(z2(1)) & " z3=" & bit'image(z3(0)) & bit'image(z3(1)) & " z4=" & bit'image(z4(0)) & bit'image(z4(1));
    report "o1=" & bit'image(o1(5)) & bit'image(o1(4)) & " w=" & std_logic'image(w(3)) & std_logic'image(w(2)) & std_logic'image(w(1)) & std_logic'image(w(0));
    one <= '0'; cc <= "01";
    wait for 1 ns;
    report "z1=" & bit'image(z1(0)) & bit'image(z1(1)) & " z2=" & bit'image(z2(0)) & bit'image(z2(1)) & " z3=" & bit'image(z3(0)) & bit'image(z3(1)) & " z4=" & bit'image(z4(0)) & bit'image(z4(1));
    report "o1=" & bit'image(o1(5)) & bit'image(o1(4)) & " w=" & std_logic'image(w(3)) & std_logic'image(w(2)) & std_logic'image(w(1)) & std_logic'image(w(0));
    wait;
  end process;
end rtl;
