-- Two instances of one entity, each with a component configuration whose
-- block configuration binds the instance inside a block statement of the
-- bound architecture its own way: lo 10 (m1), hi 20 (m2). Two configuration
-- declarations of the inner entity, chosen by the
-- configuration specifications of another architecture, configure its generates their
-- own way: lo 100, lo 101, lo 150, hi 200, hi 201, hi 250.
entity leaf is generic (id : integer := 0); end;
architecture lo of leaf is begin
  process begin report "lo " & integer'image(id); wait; end process; end;
architecture hi of leaf is begin
  process begin report "hi " & integer'image(id); wait; end process; end;

entity bmid is generic (base : integer := 0); end;
architecture a of bmid is
  component leafc generic (id : integer := 0); end component;
begin
  b : block begin
    l0 : leafc generic map (base);
  end block;
end;

entity block_top is end;
architecture a of block_top is
  component midc generic (base : integer := 0); end component;
begin
  m1 : midc generic map (10);
  m2 : midc generic map (20);
end;

configuration block_each of block_top is
  for a
    for m1 : midc use entity work.bmid(a);
      for a for b for l0 : leafc use entity work.leaf(lo); end for; end for; end for;
    end for;
    for m2 : midc use entity work.bmid(a);
      for a for b for l0 : leafc use entity work.leaf(hi); end for; end for; end for;
    end for;
  end for;
end;

entity gmid is generic (n : integer := 2; base : integer := 0); end;
architecture a of gmid is
  component leafc generic (id : integer := 0); end component;
begin
  g : for i in 0 to n - 1 generate
    l : leafc generic map (base + i);
  end generate;
  gi : if n > 1 generate
    x : leafc generic map (base + 50);
  end generate;
end;

configuration gmid_lo of gmid is
  for a
    for g for l : leafc use entity work.leaf(lo); end for; end for;
    for gi for x : leafc use entity work.leaf(lo); end for; end for;
  end for;
end;
configuration gmid_hi of gmid is
  for a
    for g for l : leafc use entity work.leaf(hi); end for; end for;
    for gi for x : leafc use entity work.leaf(hi); end for; end for;
  end for;
end;

entity by_configurations is end;
architecture a of by_configurations is
  component midc generic (n : integer := 2; base : integer := 0); end component;
  for m1 : midc use configuration work.gmid_lo;
  for m2 : midc use configuration work.gmid_hi;
begin
  m1 : midc generic map (2, 100);
  m2 : midc generic map (2, 200);
end;
