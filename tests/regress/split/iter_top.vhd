entity iter_top is
end entity;

architecture top of iter_top is
  component iter_leaf is
    generic (n : integer := 0);
  end component;
begin
  g : for i in 0 to 5 generate
    u : iter_leaf generic map (n => i);
  end generate;
end architecture;
