-- One component generic bound to two or three entity generics, given by
-- the instance or left at the component's default: in configuration
-- specifications here, in the configuration declaration of its own file.
entity btw_bench is
end entity;
architecture bench of btw_bench is
  component btw_comp
    generic (ID : integer; LA : integer := 5; LB : integer := 7);
  end component;
  for u1 : btw_comp use entity work.bgc_unit(rtl) generic map (ID => ID, A => LB, C => LB);
  for u2 : btw_comp use entity work.bgc_unit(rtl) generic map (ID => ID, C => LA, B => LA, A => LA);
  for u3 : btw_comp use entity work.bgc_unit(rtl) generic map (C => LB, ID => ID, A => LB);
  for u4 : btw_comp use entity work.bgc_unit(rtl) generic map (ID => ID, A => LA, B => LB, C => LB);
begin
  u1: btw_comp generic map (ID => 1, LB => 20);
  u2: btw_comp generic map (ID => 2);
  u3: btw_comp generic map (ID => 3);
  u4: btw_comp generic map (ID => 4, LA => -3, LB => 9);
  u5: btw_comp generic map (ID => 5, LA => 31);
  u6: btw_comp generic map (ID => 6);
end architecture;
