-- An architecture whose components no entity analysed before it binds
entity later_top is
end entity;
architecture a of later_top is
  component check is
    generic (n : integer := 1);
  end component;
  component probe is
  end component;
begin
  u1 : check generic map (n => 3);
  u2 : probe;
  u3 : check;
end architecture;
