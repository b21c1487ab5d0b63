-- The instance bound by a configuration declaration of its own file.
configuration cfg_conversion of cfg_conv_tb is
  for bench
    for u : inv_c
      use entity work.cfg_conv_inv;
    end for;
  end for;
end configuration;
