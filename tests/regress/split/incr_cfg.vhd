-- An incremental binding names the entity's generic b, which the
-- component does not declare.
configuration ibcfg of ibtop is
  for s
    for u : comp
      generic map (b => 7);
    end for;
  end for;
end;
