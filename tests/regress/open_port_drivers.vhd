-- Ports of mode out, inout or buffer that nothing is associated with (open,
-- left out of the map, or left out of the binding): when their block
-- drives them, the drivers start from zero storage and not from the
-- port's default (an integer port of range 3 to 10 reads 0, a port of
-- type BIT '0'); a port without a default starts from its type's left
-- value, one that nothing drives keeps its default. A component port
-- left open is driven by the entity port bound to it, which starts from
-- its default. Instances in a generate and directly.
library ieee;
use ieee.std_logic_1164.all;
entity opd_reg is
  generic (tag : string);
  port (clk : in std_logic;
        en : in std_logic := '1';
        q : buffer std_logic_vector(2 downto 0) := (others => '1');
        b : buffer bit := '1';
        n : buffer integer range 3 to 10 := 5;
        m : buffer integer range 3 to 10;
        k : buffer std_logic := '1';
        io : inout std_logic := '1');
end entity;
architecture rtl of opd_reg is
begin
  p : process (clk)
  begin
    report tag & ": q=" & std_logic'image(q(2)) & std_logic'image(q(1)) & std_logic'image(q(0)) &
           " b=" & bit'image(b) & " n=" & integer'image(n) & " m=" & integer'image(m) &
           " k=" & std_logic'image(k) & " io=" & std_logic'image(io);
    if rising_edge(clk) and en = '1' then
      q <= "010";
      b <= '0';
      n <= 4;
      m <= 6;
    end if;
  end process;
  io <= 'Z';
  d : process (clk)
  begin
    if rising_edge(clk) and en = '1' then
      io <= '0';
    end if;
  end process;
end architecture;

library ieee;
use ieee.std_logic_1164.all;
entity open_port_drivers is
end entity;
architecture a of open_port_drivers is
  signal clk : std_logic := '0';
  signal s : std_logic_vector(2 downto 0);
  signal t : std_logic_vector(5 downto 0) := (others => '0');
  component opd_c is
    generic (tag : string);
    port (clk : in std_logic;
          q : buffer std_logic_vector(2 downto 0) := (others => '1'));
  end component;
  component opd_d is
    generic (tag : string);
    port (clk : in std_logic);
  end component;
  for c1 : opd_c use entity work.opd_reg;
  for c2 : opd_d use entity work.opd_reg generic map (tag => tag) port map (clk => clk);
begin
  clk <= '1' after 5 ns;
  g : for i in 0 to 1 generate
    u : entity work.opd_reg generic map ("g" & integer'image(i)) port map (clk => clk);
  end generate;
  o : entity work.opd_reg generic map ("o") port map (clk => clk, q => open, b => open);
  w : entity work.opd_reg generic map ("w") port map (clk => clk, q => s);
  l : entity work.opd_reg generic map ("l") port map (clk => clk, q => t(5 downto 3));
  c1 : opd_c generic map ("c1") port map (clk => clk);
  c2 : opd_d generic map ("c2") port map (clk => clk);
end architecture;
