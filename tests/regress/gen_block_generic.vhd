-- The parameter of a for generate as the actual of a block's generic: each
-- block the generate makes gives its generic the parameter's value, which
-- bounds the block's signal and the generate inside it.
entity gen_block_generic is
end gen_block_generic;

architecture a of gen_block_generic is
begin
  g : for i in 1 to 3 generate
    b : block
      generic (k : integer);
      generic map (k => i);
      signal v : bit_vector(1 to k);
    begin
      assert false report "k = " & integer'image(k) & ", length " & integer'image(v'length) severity note;
      inner : for j in k to 2 generate
        assert false report "k = " & integer'image(k) & ", j = " & integer'image(j) severity note;
      end generate;
    end block;
  end generate;
end a;
