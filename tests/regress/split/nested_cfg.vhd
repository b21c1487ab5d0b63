configuration gcfg of gtop is
  for s
    for g
      for u : comp use entity work.leafe(r); end for;
    end for;
    for b
      for v : comp use entity work.leafe(r) generic map (k => 7); end for;
    end for;
  end for;
end;
