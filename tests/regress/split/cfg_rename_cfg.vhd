configuration cfg_rename of cfg_rename_tb is
  for bench
    for all : regc
      use entity work.regw(rtl)
      generic map (W => WC, INIT => '1')
      port map (clk => ck, rst => rs, en => ce, d => dd, q => qq, qn => qb);
    end for;
  end for;
end configuration cfg_rename;
