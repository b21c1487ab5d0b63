configuration config_decl_parts of config_decl_parts_tb is
  for bench
    for u1 : config_decl_parts_unit
      use entity work.config_decl_parts_unit(rtl);
    end for;
    for all : parts_c
      use entity work.config_decl_parts_unit(rtl)
        generic map (TAG => TAG_c, W => W_c)
        port map (d => d_c, q => q_c);
    end for;
  end for;
end configuration;
