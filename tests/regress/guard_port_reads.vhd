-- Guarded blocks of an instance whose guards read the instance's in port:
-- its value, its 'EVENT and its 'STABLE; the guarded assignments follow
-- the guard as they do at the top level.
library ieee; use ieee.std_logic_1164.all;
entity gpr_reg is
  port (clk : in std_logic; d : in std_logic_vector(1 downto 0); q, r, s : out std_logic_vector(1 downto 0));
end gpr_reg;
architecture rtl of gpr_reg is
begin
  b0 : block (clk = '1') begin q <= guarded d; end block;
  b1 : block (not clk'stable(3 ns)) begin r <= guarded d; end block;
  b2 : block (clk'event and clk = '1') begin s <= guarded d; end block;
end rtl;
library ieee; use ieee.std_logic_1164.all;
entity guard_port_reads is end guard_port_reads;
architecture a of guard_port_reads is
  signal clk : std_logic := '0';
  signal d : std_logic_vector(1 downto 0) := "00";
  signal q, r, s : std_logic_vector(1 downto 0) := "00";
begin
  u1 : entity work.gpr_reg port map (clk => clk, d => d, q => q, r => r, s => s);
  process begin
    for i in 1 to 2 loop
      d <= "01"; wait for 2 ns; clk <= '1'; wait for 1 ns;
      report "q=" & std_logic'image(q(1)) & std_logic'image(q(0)) & " r=" & std_logic'image(r(1)) & std_logic'image(r(0)) & " s=" & std_logic'image(s(1)) & std_logic'image(s(0));
      wait for 1 ns; d <= "10"; wait for 2 ns; clk <= '0'; wait for 2 ns;
      report "q=" & std_logic'image(q(1)) & std_logic'image(q(0)) & " r=" & std_logic'image(r(1)) & std_logic'image(r(0)) & " s=" & std_logic'image(s(1)) & std_logic'image(s(0));
    end loop;
    wait;
  end process;
end a;
