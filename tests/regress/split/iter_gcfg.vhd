-- Iterations named by the top's generics
configuration iter_gcfg of iter_top is
  for top
    for g(first)
      for u : iter_leaf
        use entity work.iter_leaf(low);
      end for;
    end for;
    for g(last + 2)
      for all : iter_leaf
        use entity work.iter_leaf(mid);
      end for;
    end for;
  end for;
end configuration;
