-- Iterations 1 to 2 and 4 of the generate are bound apart; the others keep
-- the default binding
configuration iter_cfg of iter_top is
  for top
    for g(1 to 2)
      for u : iter_leaf
        use entity work.iter_leaf(low);
      end for;
    end for;
    for g(4)
      for all : iter_leaf
        use entity work.iter_leaf(mid);
      end for;
    end for;
  end for;
end configuration;
