-- rising_edge and falling_edge of ports (elaborated without substituting
-- the instances' interfaces): a flip-flop reached directly and through a
-- wrapper whose port is the flip-flop's actual. The attributes the
-- functions read are kept for the test bench's signals.
library ieee; use ieee.std_logic_1164.all;
entity edge_ff is port (clk, d : in std_logic; q, qn : out std_logic); end edge_ff;
architecture rtl of edge_ff is
begin
  process (clk) begin
    if rising_edge(clk) then q <= d; end if;
    if falling_edge(clk) then qn <= not d; end if;
  end process;
end rtl;

library ieee; use ieee.std_logic_1164.all;
entity edge_wrap is port (c, d : in std_logic; q : out std_logic); end edge_wrap;
architecture rtl of edge_wrap is
begin
  inner: entity work.edge_ff port map (clk => c, d => d, q => q, qn => open);
end rtl;

library ieee; use ieee.std_logic_1164.all;
entity port_edges is end port_edges;
architecture t of port_edges is
  signal clk, d, q1, qn1, q2 : std_logic := '0';
begin
  u1: entity work.edge_ff port map (clk, d, q1, qn1);
  u2: entity work.edge_wrap port map (clk, d, q2);
  clk <= not clk after 5 ns;
  d <= '1' after 12 ns, '0' after 32 ns;
  process (q1, qn1, q2) begin
    report "at " & time'image(now) & " q1=" & std_logic'image(q1) & " qn1=" & std_logic'image(qn1) &
           " q2=" & std_logic'image(q2);
  end process;
end t;
