use work.dpk_pkg.all;
configuration dpk_cfg of dpk_bench is
  for bench
    for u1 : dpk_comp
      use entity work.dpk_unit(a) generic map (G => G, EXTRA => KA);
    end for;
    for u3 : dpk_comp
      use entity work.dpk_unit(a) generic map (G => KB, EXTRA => KC);
    end for;
    for u4 : dpk_comp
      use entity work.dpk_unit(a) generic map (EXTRA => KA, G => G + 3);
    end for;
    for u5 : dpk_comp
      use entity work.dpk_unit(a) generic map (G => G, EXTRA => KA);
    end for;
  end for;
end configuration dpk_cfg;
