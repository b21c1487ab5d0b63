-- An entity with two architectures: wrapped instantiates a component named
-- like the entity, which a configuration declaration binds to simple.
entity adder is
  port (a : in bit; f : out bit);
end;
architecture simple of adder is
begin
  f <= not a;
end;
