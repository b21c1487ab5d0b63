-- An entity that instantiates itself (chain_arch.vhd) under a generate
-- condition on its generic: the recursion ends at n = 0.
entity chain is
  generic (n : natural := 1);
  port (i : in bit; o : out bit);
end;
