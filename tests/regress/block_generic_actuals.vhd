-- Block generics given the enclosing entity's generics, an attribute value
-- of one, a constant known at run time only and an element of a constant.
entity block_generic_actuals is
  generic (k : integer := 3; name : string := "abc");
end;

architecture a of block_generic_actuals is
  type pair is record
    first, second : integer;
  end record;
  constant twice : integer := 2 * k;
  constant p : pair := (k + 1, k + 2);
begin
  outer : block
    generic (g : integer; s : string; n : natural);
    generic map (g => k, s => name, n => name'length);
  begin
    process
    begin
      report "outer g " & integer'image(g) & " s " & s & " n " & integer'image(n);
      wait;
    end process;

    inner : block
      generic (gg : integer);
      generic map (g);
    begin
      process
      begin
        wait for 1 ns;
        report "inner gg " & integer'image(gg);
        wait;
      end process;
    end block;
  end block;

  positional : block
    generic (g, h : integer);
    generic map (twice, p.second);
  begin
    process
    begin
      wait for 2 ns;
      report "positional g " & integer'image(g) & " h " & integer'image(h);
      wait;
    end process;
  end block;
end;
