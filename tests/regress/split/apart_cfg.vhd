-- Configurations of entities whose architectures were analysed from other
-- files than the entities
configuration apart_rtl_cfg of apart_e is
  for rtl
  end for;
end configuration apart_rtl_cfg;

configuration apart_alt_cfg of apart_e is
  for alt
  end for;
end configuration apart_alt_cfg;

configuration apart_tb_cfg of apart_tb is
  for bench
    for u1 : apart_e use configuration work.apart_rtl_cfg; end for;
    for u2 : apart_e use configuration work.apart_alt_cfg; end for;
  end for;
end configuration apart_tb_cfg;

configuration apart_tb_swap of apart_tb is
  for bench
    for u1 : apart_e use entity work.apart_e(alt); end for;
    for others : apart_e use configuration work.apart_rtl_cfg; end for;
  end for;
end configuration apart_tb_swap;
