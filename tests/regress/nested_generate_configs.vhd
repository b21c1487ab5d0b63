-- Configuration declarations that reach into the architecture bound to an
-- instance: block configurations of its for generate (of all iterations or
-- of some), of its if generate. Several instances of one entity are each
-- configured their own way; one binding configures two instances alike.
entity leaf is generic (id : integer := 0); end;
architecture lo of leaf is begin
  process begin report "lo " & integer'image(id); wait; end process; end;
architecture hi of leaf is begin
  process begin report "hi " & integer'image(id); wait; end process; end;

entity mid is generic (n : integer := 2; base : integer := 0); end;
architecture a of mid is
  component leafc generic (id : integer := 0); end component;
begin
  g : for i in 0 to n - 1 generate
    l : leafc generic map (base + i);
  end generate;
  gi : if n > 1 generate
    x : leafc generic map (base + 50);
  end generate;
end;

entity two_mids is end;
architecture a of two_mids is
  component midc generic (n : integer := 2; base : integer := 0); end component;
begin
  m1 : midc generic map (2, 100);
  m2 : midc generic map (2, 200);
end;

-- lo 100, lo 101, lo 150; hi 200, hi 201, hi 250
configuration each_own of two_mids is
  for a
    for m1 : midc use entity work.mid(a);
      for a
        for g for l : leafc use entity work.leaf(lo); end for; end for;
        for gi for x : leafc use entity work.leaf(lo); end for; end for;
      end for;
    end for;
    for m2 : midc use entity work.mid(a);
      for a
        for g for l : leafc use entity work.leaf(hi); end for; end for;
        for gi for x : leafc use entity work.leaf(hi); end for; end for;
      end for;
    end for;
  end for;
end;

entity one_mid is end;
architecture a of one_mid is
  component midc generic (n : integer := 2; base : integer := 0); end component;
begin
  m1 : midc generic map (2, 100);
end;

-- lo 100, hi 101, lo 150: every iteration named by an index, none left to
-- the instance itself, which has no binding of its own
configuration by_index of one_mid is
  for a
    for m1 : midc use entity work.mid(a);
      for a
        for g(0) for l : leafc use entity work.leaf(lo); end for; end for;
        for g(1) for l : leafc use entity work.leaf(hi); end for; end for;
        for gi for x : leafc use entity work.leaf(lo); end for; end for;
      end for;
    end for;
  end for;
end;

entity three_mids is end;
architecture a of three_mids is
  component midc generic (n : integer := 2; base : integer := 0); end component;
begin
  m1 : midc generic map (2, 100);
  m2 : midc generic map (2, 200);
  m3 : midc generic map (3, 300);
end;

-- lo 100, hi 101, lo 150; hi 200, hi 201, hi 250; hi 300, hi 301, hi 302,
-- hi 350: m1 and m2 have the same generics and differ in configuration only
configuration indexed_and_whole of three_mids is
  for a
    for m1 : midc use entity work.mid(a);
      for a
        for g(0) for l : leafc use entity work.leaf(lo); end for; end for;
        for g(1) for l : leafc use entity work.leaf(hi); end for; end for;
        for gi for x : leafc use entity work.leaf(lo); end for; end for;
      end for;
    end for;
    for m2, m3 : midc use entity work.mid(a);
      for a
        for g for l : leafc use entity work.leaf(hi); end for; end for;
        for gi for x : leafc use entity work.leaf(hi); end for; end for;
      end for;
    end for;
  end for;
end;
