-- Guarded blocks whose guards read 'EVENT, 'STABLE, 'QUIET, 'TRANSACTION,
-- 'DELAYED and 'LAST_VALUE of a clock, of a signal and of a port: the
-- GUARD signal sees the implicit signals as updated in the cycle it is
-- computed in, and follows an implicit signal that changes on its own
-- (after its delay).
library ieee; use ieee.std_logic_1164.all;
entity edge_reg is
  port (clk : in std_logic; d : in std_logic_vector(3 downto 0); q, r : out std_logic_vector(3 downto 0));
end edge_reg;
architecture rtl of edge_reg is
begin
  b1 : block (not clk'stable(3 ns)) begin q <= guarded d; end block;
  b2 : block (clk'delayed(1 ns) = '1') begin r <= guarded d; end block;
end rtl;

library ieee; use ieee.std_logic_1164.all; use ieee.numeric_std.all;
entity guard_implicit_reads is end guard_implicit_reads;
architecture a of guard_implicit_reads is
  -- a clock for each guard: the implicit signals of one do not meet the
  -- guards of another
  signal clk, c2, c3, c4, c5, c6, c7, c8 : std_logic := '0';
  signal d : std_logic_vector(3 downto 0) := "0000";
  type vectors is array (1 to 10) of std_logic_vector(3 downto 0);
  signal q : vectors := (others => "0000");
begin
  b1 : block (clk'event and clk = '1') begin q(1) <= guarded d; end block;
  b2 : block (c2'stable(2 ns)) begin q(2) <= guarded d; end block;
  b3 : block (not c3'quiet) begin q(3) <= guarded d; end block;
  b4 : block (c4'delayed(1 ns) = '1') begin q(4) <= guarded d; end block;
  b5 : block (c5'event and c5'last_value = '0') begin q(5) <= guarded d; end block;
  b6 : block (not c6'stable(3 ns) and c6 = '1') begin q(6) <= guarded d; end block;
  b7 : block (not c7'stable) begin q(7) <= guarded d; end block;
  b8 : block (d(0) = '1' and not c7'stable) begin q(8) <= guarded d; end block;
  u1 : entity work.edge_reg port map (clk => c8, d => d, q => q(9), r => q(10));
  ck : process begin
    for i in 1 to 4 loop
      clk <= '0'; c2 <= '0'; c3 <= '0'; c4 <= '0'; c5 <= '0'; c6 <= '0'; c7 <= '0'; c8 <= '0';
      wait for 5 ns;
      clk <= '1'; c2 <= '1'; c3 <= '1'; c4 <= '1'; c5 <= '1'; c6 <= '1'; c7 <= '1'; c8 <= '1';
      wait for 5 ns;
    end loop; wait;
  end process;
  process
    variable line : string(1 to 50);
  begin
    for i in 0 to 15 loop
      d <= std_logic_vector(to_unsigned(i, 4));
      wait for 1 ns;
      for k in q'range loop
        line(5 * k - 4) := ' ';
        for j in 3 downto 0 loop
          line(5 * k - j) := std_logic'image(q(k)(j))(2);
        end loop;
      end loop;
      report integer'image(i) & ":" & line;
    end loop;
    wait;
  end process;
end a;
