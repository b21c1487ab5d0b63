-- A configuration of its own file binding a component whose port type reads
-- the component's generic.
configuration gp_cfg of gp_bench is
  for structural
    for u3 : gp_leaf
      use entity work.gp_leaf(a);
    end for;
  end for;
end configuration;
