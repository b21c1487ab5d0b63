-- Instances after one that only a configuration declaration binds: a direct
-- entity instantiation leaving an input with a default unassociated, an
-- instance bound by a configuration specification leaving the component's
-- input open, and one bound by default keeping a generic's default. Each
-- keeps its defaults, and an out port whose range a generic gives.
library ieee;
use ieee.std_logic_1164.all;
entity ctd_reg is
  generic (W : positive := 4; INIT : std_logic := '0');
  port (clk : in std_logic; en : in std_logic := '1';
        d : in std_logic_vector(W - 1 downto 0);
        q : out std_logic_vector(W - 1 downto 0));
end entity ctd_reg;
architecture rtl of ctd_reg is
begin
  process (clk)
  begin
    if rising_edge(clk) then
      if en = '1' then
        q <= d;
      end if;
    end if;
  end process;
end architecture rtl;
library ieee;
use ieee.std_logic_1164.all;
entity ctd_cnt is
  generic (W : positive := 4; STEP : positive := 1);
  port (clk : in std_logic; en : in std_logic := '1';
        val : out integer range 0 to 2 ** W - 1);
end entity ctd_cnt;
architecture rtl of ctd_cnt is
  signal c : integer range 0 to 2 ** W - 1 := 0;
begin
  process (clk)
  begin
    if rising_edge(clk) then
      if en = '1' then
        c <= (c + STEP) mod 2 ** W;
      end if;
    end if;
  end process;
  val <= c;
end architecture rtl;
library ieee;
use ieee.std_logic_1164.all;
entity cfg_then_direct is
end entity cfg_then_direct;
architecture bench of cfg_then_direct is
  component regc is
    generic (WC : positive);
    port (ck : in std_logic; ce : in std_logic := '1'; dd : in std_logic_vector(WC - 1 downto 0);
          qq : out std_logic_vector(WC - 1 downto 0));
  end component;
  component cntc is
    port (ck : in std_logic; ce : in std_logic := '1'; v : out integer range 0 to 7);
  end component;
  component ctd_cnt is
    generic (W : positive := 3; STEP : positive := 1);
    port (clk : in std_logic; en : in std_logic := '1'; val : out integer range 0 to 2 ** W - 1);
  end component;
  for c6 : cntc use entity work.ctd_cnt(rtl) generic map (W => 3, STEP => 2) port map (clk => ck, en => ce, val => v);
  signal clk : std_logic := '0';
  signal a, rq : std_logic_vector(3 downto 0) := "0101";
  signal v5, v6, v7 : integer range 0 to 7;
begin
  clk <= not clk after 10 ns when now < 60 ns;
  rc : regc generic map (WC => 4) port map (ck => clk, ce => '0', dd => a, qq => rq);
  c5 : entity work.ctd_cnt(rtl) generic map (W => 3, STEP => 3) port map (clk => clk, val => v5);
  c6 : cntc port map (ck => clk, v => v6);
  c7 : ctd_cnt port map (clk => clk, val => v7);
  process (clk)
  begin
    if falling_edge(clk) then
      report "v5=" & integer'image(v5) & " v6=" & integer'image(v6) & " v7=" & integer'image(v7) &
             " rq=" & std_logic'image(rq(0));
    end if;
  end process;
end architecture bench;
configuration cfg_then_direct_cfg of cfg_then_direct is
  for bench
    for rc : regc
      use entity work.ctd_reg(rtl) generic map (W => WC, INIT => '0') port map (clk => ck, en => ce, d => dd, q => qq);
    end for;
  end for;
end configuration cfg_then_direct_cfg;
