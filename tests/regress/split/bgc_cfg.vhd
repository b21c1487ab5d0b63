use work.bgc_pkg.all;
use work.bgc_near.all;
configuration bgc_cfg of bgc_bench is
  for bench
    for u4 : bgc_comp
      use entity work.bgc_unit(rtl) generic map (ID => ID, A => mix(LA, KD) + 1, B => twice(LB), C => mix(7, 1));
    end for;
    for u5 : bgc_comp
      use entity work.bgc_unit(rtl) generic map (ID => ID, A => twice(twice(LA)), B => mix(KN, LB) mod 5);
    end for;
  end for;
end configuration;
