use work.gpk_pkg.all;
configuration gpk_cfg of gpk_bench is
  for bench
    for u1 : gpk_comp
      use entity work.gpk_unit(a);
    end for;
    for u3 : gpk_comp
      use entity work.gpk_unit(a) generic map (G => G + KB, EXTRA => KA mod 13, PAT => PAT);
    end for;
    for u4 : gpk_comp
      use entity work.gpk_unit(a) generic map (G => G, EXTRA => KA mod 11 + KB, PAT => KV);
    end for;
  end for;
end configuration gpk_cfg;
