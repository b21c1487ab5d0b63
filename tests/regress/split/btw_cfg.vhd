configuration btw_cfg of btw_bench is
  for bench
    for u5 : btw_comp
      use entity work.bgc_unit(rtl) generic map (ID => ID, B => LA, C => LA, A => LA);
    end for;
    for u6 : btw_comp
      use entity work.bgc_unit(rtl) generic map (ID => ID, C => LB, A => LB);
    end for;
  end for;
end configuration;
