-- Its generics name iterations for the configuration iter_gcfg
entity iter_top is
  generic (first : integer := 1; last : integer := 2);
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
