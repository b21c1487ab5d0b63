-- A unit whose vector in port takes a slice off the left end of a signal
-- reaches each register of its generate through a slice of that port.
library ieee; use ieee.std_logic_1164.all;
entity sag_reg is
  generic (ID : integer; W : integer := 4);
  port (clk : in std_logic; d : in std_logic_vector(W - 1 downto 0); en : in std_logic := '1';
        q : out std_logic_vector(W - 1 downto 0) := (others => '0'));
end entity;
architecture rtl of sag_reg is
begin
  p: process (clk) begin
    if rising_edge(clk) then
      if en = '1' then q <= d after 1 ns; end if;
      report "r" & integer'image(ID) & " d=" & std_logic'image(d(1)) & std_logic'image(d(0));
    end if;
  end process;
end architecture;
library ieee; use ieee.std_logic_1164.all;
entity sag_gen is
  generic (ID : integer; N : integer := 2; W : integer := 2);
  port (clk : in std_logic; d : in std_logic_vector(N * W - 1 downto 0); q : out std_logic_vector(N * W - 1 downto 0));
end entity;
architecture rtl of sag_gen is
begin
  g: for i in 0 to N - 1 generate
    signal loc : std_logic_vector(W - 1 downto 0);
  begin
    r: entity work.sag_reg(rtl) generic map (ID => ID * 10 + i, W => W) port map (clk => clk, d => d(i * W + W - 1 downto i * W), q => loc);
    h: if i mod 2 = 0 generate
      q(i * W + W - 1 downto i * W) <= loc;
    end generate;
  end generate;
end architecture;
library ieee; use ieee.std_logic_1164.all;
entity slice_actual_generate is end;
architecture bench of slice_actual_generate is
  signal clk : std_logic := '0';
  signal s5_d : std_logic_vector(2 downto 0) := (others => '0');
  signal s5_q : std_logic_vector(1 downto 0);
begin
  process begin
    for i in 1 to 4 loop wait for 5 ns; clk <= '1'; wait for 5 ns; clk <= '0'; end loop; wait;
  end process;
  process begin
    s5_d <= "100"; wait for 10 ns; s5_d <= "110"; wait for 10 ns; s5_d <= "111"; wait;
  end process;
  u5: entity work.sag_gen(rtl) generic map (ID => 5, N => 1) port map (clk => clk, d => s5_d(1 downto 0), q => s5_q);
end;
