-- Actuals and targets named as a slice of a slice, or an element of a
-- slice, whose inner slice does not start at the signal's left end.
library ieee; use ieee.std_logic_1164.all;
entity ns_reader is
  generic (ID : integer; W : integer := 2);
  port (clk : in std_logic; d : in std_logic_vector(W - 1 downto 0); b : in std_logic := '0');
end entity;
architecture rtl of ns_reader is
begin
  p: process (clk)
    variable last : std_logic_vector(W - 1 downto 0);
  begin
    if rising_edge(clk) then
      last := d'last_value;
      report "r" & integer'image(ID) & " d=" & std_logic'image(d(W - 1)) & std_logic'image(d(0))
        & " b=" & std_logic'image(b) & " last=" & std_logic'image(last(0));
    end if;
  end process;
  e: process (d) begin
    report "r" & integer'image(ID) & " event d0=" & std_logic'image(d(0));
  end process;
end architecture;

library ieee; use ieee.std_logic_1164.all;
entity ns_writer is
  generic (W : integer := 2);
  port (clk : in std_logic; v : in std_logic_vector(W - 1 downto 0); q : out std_logic_vector(W - 1 downto 0);
        io : inout std_logic_vector(W - 1 downto 0));
end entity;
architecture rtl of ns_writer is
begin
  p: process (clk) begin
    if rising_edge(clk) then q <= v; io <= not v; end if;
  end process;
end architecture;

library ieee; use ieee.std_logic_1164.all;
entity ns_asc is
  port (d : in bit_vector(0 to 1));
end entity;
architecture rtl of ns_asc is
begin
  process (d) begin
    report "asc d=" & bit'image(d(0)) & bit'image(d(1));
  end process;
end architecture;

library ieee; use ieee.std_logic_1164.all;
entity ns_mid is
  generic (ID : integer);
  port (clk : in std_logic; d : in std_logic_vector(3 downto 0));
end entity;
architecture rtl of ns_mid is
begin
  r1: entity work.ns_reader generic map (ID => ID * 10 + 1) port map (clk, d(2 downto 1), d(2 downto 1)(1));
  r2: entity work.ns_reader generic map (ID => ID * 10 + 2) port map (clk, d(1 downto 0));
end architecture;

library ieee; use ieee.std_logic_1164.all;
entity nested_slice_actuals is end;
architecture bench of nested_slice_actuals is
  signal clk : std_logic := '0';
  signal s : std_logic_vector(4 downto 0) := (others => '0');
  signal q : std_logic_vector(5 downto 0) := (others => '0');
  signal io : std_logic_vector(5 downto 0) := (others => 'Z');
  signal a : bit_vector(0 to 4) := "00000";
  procedure drive(signal t : out std_logic_vector; v : std_logic_vector) is
  begin
    t <= v;
  end procedure;
  signal p : std_logic_vector(5 downto 0) := (others => '0');
begin
  process begin
    for i in 1 to 4 loop wait for 5 ns; clk <= '1'; wait for 5 ns; clk <= '0'; end loop; wait;
  end process;
  process begin
    s <= "01100"; a <= "01100"; wait for 10 ns;
    s <= "10110"; a <= "10110"; wait for 10 ns;
    s <= "01011"; a <= "01011"; wait;
  end process;
  u1: entity work.ns_reader generic map (ID => 1) port map (clk => clk, d => s(2 downto 0)(1 downto 0));
  u2: entity work.ns_reader generic map (ID => 2) port map (clk => clk, d => s(3 downto 1)(2 downto 1), b => s(3 downto 1)(1));
  u3: entity work.ns_reader generic map (ID => 3, W => 3) port map (clk => clk, d => s(4 downto 0)(4 downto 1)(3 downto 1));
  u4: entity work.ns_mid generic map (ID => 4) port map (clk => clk, d => s(4 downto 1));
  u5: entity work.ns_asc port map (d => a(1 to 3)(2 to 3));
  w1: entity work.ns_writer port map (clk => clk, v => s(3 downto 2), q => q(4 downto 1)(2 downto 1), io => io(4 downto 1)(3 downto 2));
  process (q, io) begin
    report "q=" & std_logic'image(q(3)) & std_logic'image(q(2)) & std_logic'image(q(1))
      & " io=" & std_logic'image(io(5)) & std_logic'image(io(4)) & std_logic'image(io(3)) & std_logic'image(io(2));
  end process;
  process (clk) begin
    if rising_edge(clk) then drive(p(4 downto 1)(3 downto 2), s(1 downto 0)); end if;
  end process;
  process (p) begin
    report "p=" & std_logic'image(p(4)) & std_logic'image(p(3)) & std_logic'image(p(2)) & std_logic'image(p(1));
  end process;
  process
    variable v : std_logic_vector(5 downto 0) := "000000";
  begin
    wait for 12 ns;
    v(4 downto 1)(3 downto 2) := "11";
    v(4 downto 1)(2) := '0';
    report "v=" & std_logic'image(v(4)) & std_logic'image(v(3)) & std_logic'image(v(2)) & std_logic'image(v(1))
      & " s=" & std_logic'image(s(4 downto 1)(3 downto 2)(3)) & std_logic'image(s(3 downto 0)(2 downto 1)(1));
    wait;
  end process;
end;
