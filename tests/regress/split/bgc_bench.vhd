-- Calls of pure functions in the generic maps of bindings: in configuration
-- specifications here, in the configuration declaration of its own file.
use work.bgc_pkg.all;
use work.bgc_near.all;
entity bgc_bench is
end entity;
architecture bench of bgc_bench is
  component bgc_comp
    generic (ID : integer; LA : integer := 5; LB : integer := 7);
  end component;
  for u1 : bgc_comp use entity work.bgc_unit(rtl)
    generic map (ID => ID, A => mix(LA, KD), B => mix(2, 5), C => twice(LB) + 1);
  for u2 : bgc_comp use entity work.bgc_unit(rtl)
    generic map (ID => ID, A => mix(b => LB, a => K0), B => twice(mix(LA, 1)) - KN);
  for u3 : bgc_comp use entity work.bgc_unit(rtl)
    generic map (ID => ID, A => twice(KN) + twice(KD));
begin
  u1: bgc_comp generic map (ID => 1, LA => 3);
  u2: bgc_comp generic map (ID => 2, LB => -4);
  u3: bgc_comp generic map (ID => 3);
  u4: bgc_comp generic map (ID => 4, LB => 11);
  u5: bgc_comp generic map (ID => 5, LA => -2);
end architecture;
