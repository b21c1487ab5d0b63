-- Generics passed down through two levels of instances bound the
-- innermost signals and ports; outer instances differ in their values.
entity pg_inner is
  generic (w : natural);
  port (o : out bit_vector(w - 1 downto 0));
end entity;

architecture a of pg_inner is
  signal s : bit_vector(0 to w) := (others => '1');
begin
  o <= s(1 to w);
end architecture;

entity pg_outer is
  generic (g : natural);
end entity;

architecture a of pg_outer is
  signal r : bit_vector(g - 1 downto 0);
begin
  i : entity work.pg_inner generic map (w => g) port map (o => r);
  process
  begin
    wait for 1 ns;
    report "outer g=" & integer'image(g) & " length " & integer'image(r'length)
      & " left " & integer'image(r'left) & " ones " & bit'image(r(0));
    wait;
  end process;
end architecture;

entity pg_inner_vec is
  generic (v : bit_vector);
end entity;

architecture a of pg_inner_vec is
  signal s : bit_vector(v'range) := v;
begin
  process
  begin
    wait for 2 ns;
    report "inner v length " & integer'image(s'length) & " left " & integer'image(s'left)
      & " first " & bit'image(s(s'left));
    wait;
  end process;
end architecture;

entity pg_outer_vec is
  generic (g : bit_vector);
end entity;

architecture a of pg_outer_vec is
begin
  i : entity work.pg_inner_vec generic map (v => g);
end architecture;

entity passed_generics is
end entity;

architecture a of passed_generics is
begin
  o1 : entity work.pg_outer generic map (g => 3);
  o2 : entity work.pg_outer generic map (g => 5);
  v1 : entity work.pg_outer_vec generic map (g => "10");
  v2 : entity work.pg_outer_vec generic map (g => "0111");
end architecture;
