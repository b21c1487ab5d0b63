-- Block configurations of an inner generate inside block configurations of
-- an outer one, ranged or not
configuration nest_one of nest_top is
  for rtl
    for g(1)
      for h(0)
        for v : nest_leaf use entity work.nest_leaf(low); end for;
      end for;
    end for;
    for g(2)
      for h
        for all : nest_leaf use entity work.nest_leaf(mid); end for;
      end for;
    end for;
  end for;
end nest_one;

configuration nest_others of nest_top is
  for rtl
    for g(3)
      for u1 : nest_leaf use entity work.nest_leaf(low); end for;
      for b
        for all : nest_leaf use entity work.nest_leaf(mid); end for;
      end for;
      for h(1)
        for v : nest_leaf use entity work.nest_leaf(low); end for;
        for others : nest_leaf use entity work.nest_leaf(mid); end for;
      end for;
    end for;
  end for;
end nest_others;

configuration nest_inner of nest_top is
  for rtl
    for g
      for h(1)
        for v : nest_leaf use entity work.nest_leaf(low); end for;
      end for;
    end for;
  end for;
end nest_inner;

configuration nest_ranges of nest_top is
  for rtl
    for g(0 to 1)
      for h(1)
        for all : nest_leaf use entity work.nest_leaf(low); end for;
      end for;
    end for;
    for g(3 downto 2)
      for h(1 downto 1)
        for w : nest_leaf use entity work.nest_leaf(mid); end for;
      end for;
      for h(0)
        for v : nest_leaf use entity work.nest_leaf(low); end for;
      end for;
    end for;
  end for;
end nest_ranges;
