entity adder_bench is end;
architecture a of adder_bench is
  component adder is
    port (a : in bit; f : out bit);
  end component;
  signal a, f : bit;
begin
  dut : adder port map (a, f);
  process
  begin
    wait for 1 ns;
    report "f = " & bit'image(f);
    wait;
  end process;
end;
