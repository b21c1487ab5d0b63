-- Components bound by default, and entities instantiated without an
-- architecture, whose architectures were analysed from files after their
-- entities' own: the most recently analysed architecture of each is taken.
use work.all;
entity latest_arch is end;
architecture bench of latest_arch is
  component latest_e is
    port (y : out integer);
  end component;
  component latest_f is
    generic (k : integer);
    port (y : out integer);
  end component;
  signal ye, de, yf1, yf2, df : integer;
begin
  u : latest_e port map (y => ye);
  v1 : latest_f generic map (k => 3) port map (y => yf1);
  v2 : latest_f generic map (k => 4) port map (y => yf2);
  w : entity work.latest_e port map (y => de);
  x : entity work.latest_f generic map (k => 5) port map (y => df);
  process begin
    wait for 1 ns;
    report "ye=" & integer'image(ye) & " de=" & integer'image(de) & " yf1=" & integer'image(yf1) & " yf2=" & integer'image(yf2) & " df=" & integer'image(df);
    wait;
  end process;
end;
