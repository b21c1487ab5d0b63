architecture wrapped of adder is
  component adder is
    port (a : in bit; f : out bit);
  end component;
begin
  u : adder port map (a => a, f => f);
end;
