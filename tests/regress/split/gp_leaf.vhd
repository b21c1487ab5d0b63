-- A leaf whose port width and port default read its generics.
entity gp_leaf is
  generic (W : integer := 4; LVL : bit := '0');
  port (x : in bit_vector(W - 1 downto 0); a : in bit := not LVL;
        len : out integer; z : out bit);
end entity;
architecture a of gp_leaf is
begin
  len <= x'length;
  z <= a;
end architecture;
