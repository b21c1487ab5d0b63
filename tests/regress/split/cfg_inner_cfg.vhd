configuration inner_cfg of inner is
  for r
  end for;
end;
