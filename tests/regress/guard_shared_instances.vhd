-- Guarded blocks in an architecture that several instances share: each
-- instance's GUARD follows its guard expression over that instance's own
-- ports, generics and signals.
library ieee;
use ieee.std_logic_1164.all;
entity guard_unit is
  generic (LIM : integer);
  port (clk : in std_logic;
        en : in std_logic;
        d : in integer;
        q : out integer := -1;
        g : out boolean;
        l : out boolean);
end entity;

architecture rtl of guard_unit is
  signal armed : std_logic := '0';
begin
  armed <= en;
  b: block (clk = '1' and en = '1' and d < LIM)
  begin
    q <= guarded d;
    g <= GUARD;
  end block;
  c: block (armed = '1')
  begin
    l <= GUARD;
  end block;
end architecture;

library ieee;
use ieee.std_logic_1164.all;
entity guard_shared_instances is
end entity;

architecture bench of guard_shared_instances is
  signal clk : std_logic := '0';
  signal en1, en2 : std_logic := '0';
  signal d : integer := 0;
  signal q1, q2 : integer;
  signal g1, g2, l1, l2 : boolean;
begin
  u1: entity work.guard_unit generic map (LIM => 4)
    port map (clk => clk, en => en1, d => d, q => q1, g => g1, l => l1);
  u2: entity work.guard_unit generic map (LIM => 10)
    port map (clk => clk, en => en2, d => d, q => q2, g => g2, l => l2);
  stim: process
  begin
    for i in 1 to 8 loop
      d <= i + i;
      en1 <= '0';
      en2 <= '0';
      if i mod 3 /= 0 then
        en1 <= '1';
      end if;
      if i mod 2 = 0 then
        en2 <= '1';
      end if;
      clk <= '1';
      wait for 1 ns;
      report integer'image(i) & ": q1=" & integer'image(q1) & " q2=" & integer'image(q2)
        & " g1=" & boolean'image(g1) & " g2=" & boolean'image(g2)
        & " l1=" & boolean'image(l1) & " l2=" & boolean'image(l2);
      clk <= '0';
      wait for 1 ns;
      report integer'image(i) & "~ g1=" & boolean'image(g1) & " g2=" & boolean'image(g2);
    end loop;
    wait;
  end process;
end architecture;
