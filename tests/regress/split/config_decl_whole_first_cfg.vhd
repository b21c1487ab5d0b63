configuration config_decl_whole_first of config_decl_whole_first_tb is
  for bench
    for all : config_decl_parts_unit
      use entity work.config_decl_parts_unit(rtl);
    end for;
  end for;
end configuration;
