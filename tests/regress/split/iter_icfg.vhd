-- The iteration named by a generic of the instance whose architecture the
-- block configuration configures: the instance's value (3), not the default
configuration iter_icfg of iter_itop is
  for top
    for m : iter_top
      use entity work.iter_top(top);
      for top
        for g(first)
          for u : iter_leaf
            use entity work.iter_leaf(low);
          end for;
        end for;
      end for;
    end for;
  end for;
end configuration;
