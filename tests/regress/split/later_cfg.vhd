-- Configurations analysed last bind the components to the entity analysed
-- after the architecture
configuration later_conf of later_top is
  for a
    for u1 : check
      use entity work.later_leaf generic map (n => n);
    end for;
    for u2 : probe
      use entity work.later_leaf(plain) generic map (n => 5);
    end for;
    for others : check
      use entity work.later_leaf(twice);
    end for;
  end for;
end configuration;
