-- Two instances of one component in each iteration of a for generate
entity it_top is
end entity;
architecture a of it_top is
  component it_leaf is
    generic (tag : integer := 0);
  end component;
begin
  g : for i in 1 to 3 generate
    u : it_leaf generic map (tag => i);
    w : it_leaf generic map (tag => 10 + i);
  end generate;
end architecture;
