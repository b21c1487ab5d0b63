configuration adder_cfg of adder_bench is
  for a
    for dut : adder use entity work.adder(wrapped);
      for wrapped
        for u : adder use entity work.adder(simple); end for;
      end for;
    end for;
  end for;
end;
