configuration cfg_top_cfg of cfg_top is
  for s
    use work.cfg_pkg.x;
    for u1 : comp
      use configuration work.inner_cfg
        generic map (passed_value => x, ignored_value => dummy_value);
    end for;
    for u2 : other
      use entity work.inner(r) generic map (passed_value => a);
    end for;
  end for;
end;
