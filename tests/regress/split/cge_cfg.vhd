-- The configuration of cge_design.vhd's bench, in a file of its own.
configuration cge_cfg of cge_bench is
  for bench
    for u1, u3 : cge_comp
      use entity work.cge_unit(a) generic map (G => G + 100, W => H + 1, NM => NM) port map (d => d);
    end for;
    for u2 : cge_comp
      use entity work.cge_unit(a) generic map (G => G * 2 + H, W => H + 1, NM => NM & "!");
    end for;
  end for;
end configuration cge_cfg;
