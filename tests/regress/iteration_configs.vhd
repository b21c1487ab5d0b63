-- Configurations of iterations of for generates: component configurations
-- for a range of iterations and for one, and block configurations of a
-- block statement inside single iterations, each binding its own iterations.
entity ic_leaf is
  generic (tag : integer := 0);
end entity;
architecture one of ic_leaf is
begin
  process is
  begin
    wait for tag * 1 ns;
    report "one " & integer'image(tag);
    wait;
  end process;
end architecture;
architecture two of ic_leaf is
begin
  process is
  begin
    wait for tag * 1 ns;
    report "two " & integer'image(tag);
    wait;
  end process;
end architecture;

entity iteration_top is
end entity;
architecture a of iteration_top is
  component ic_leaf is
    generic (tag : integer := 0);
  end component;
begin
  g : for i in 1 to 3 generate
    u : ic_leaf generic map (tag => i);
  end generate;
  h : for i in 1 to 2 generate
    b : block is
    begin
      v : ic_leaf generic map (tag => 10 + i);
    end block;
  end generate;
end architecture;

configuration iteration_configs of iteration_top is
  for a
    for g(1 to 2)
      for others : ic_leaf use entity work.ic_leaf(two);
      end for;
    end for;
    for g(3)
      for all : ic_leaf use entity work.ic_leaf(one);
      end for;
    end for;
    for h(1)
      for b
        for v : ic_leaf use entity work.ic_leaf(two);
        end for;
      end for;
    end for;
    for h(2)
      for b
        for v : ic_leaf use entity work.ic_leaf(one);
        end for;
      end for;
    end for;
  end for;
end configuration;
