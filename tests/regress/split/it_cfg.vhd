-- Configurations of iterations: a component configuration by label beside
-- `others` (which takes only the instances no label names), and `all`
configuration it_cfg of it_top is
  for a
    for g(1 to 2)
      for u : it_leaf use entity work.it_leaf(one);
      end for;
      for others : it_leaf use entity work.it_leaf(two);
      end for;
    end for;
    for g(3)
      for all : it_leaf use entity work.it_leaf(one);
      end for;
    end for;
  end for;
end configuration;
configuration it_cfg2 of it_top is
  for a
    for g(1)
      for u : it_leaf use entity work.it_leaf(one);
      end for;
      for others : it_leaf use entity work.it_leaf(two);
      end for;
    end for;
    for g(2 to 3)
      for others : it_leaf use entity work.it_leaf(two);
      end for;
    end for;
  end for;
end configuration;
