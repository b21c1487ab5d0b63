-- An instance of iter_top whose generic names the iteration that the
-- configuration iter_icfg binds apart
entity iter_itop is
end entity;

architecture top of iter_itop is
  component iter_top is
    generic (first : integer := 1; last : integer := 2);
  end component;
begin
  m : iter_top generic map (first => 3);
end architecture;
