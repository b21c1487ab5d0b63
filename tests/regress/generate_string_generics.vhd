-- Generic actuals with values at elaboration: a string generic built with
-- 'IMAGE of a for generate's parameter, an integer generic computed from
-- it, 'VALUE in a generic map bounding the instance's signal, and a
-- string concatenated from a constant.
entity gsg_cell is
  generic (n : integer := 0; name : string := "x");
  port (y : out integer);
end entity;
architecture a of gsg_cell is
  signal s : bit_vector(n downto 0) := (others => '1');
begin
  y <= s'length;
  process
  begin
    wait for 1 ns;
    report name & " " & integer'image(n) & " " & integer'image(s'length);
    wait;
  end process;
end architecture;

entity gsg_sub is
  port (t : out integer);
end entity;
architecture a of gsg_sub is
  type int_array is array (natural range <>) of integer;
  signal s : int_array(0 to 3) := (others => 0);
begin
  g : for i in 0 to 3 generate
    c : entity work.gsg_cell generic map (n => i * 10, name => "cell" & integer'image(i)) port map (s(i));
  end generate;
  t <= s(2);
end architecture;

entity generate_string_generics is
end entity;
architecture a of generate_string_generics is
  constant prefix : string := "top";
  signal t, v : integer;
begin
  u : entity work.gsg_sub port map (t);
  g : for i in 1 to 2 generate
    c : entity work.gsg_cell generic map (n => i, name => prefix & integer'image(i)) port map (open);
  end generate;
  w : entity work.gsg_cell generic map (n => integer'value("12"), name => "w" & integer'image(integer'value(" 7")))
    port map (v);
  process
  begin
    wait for 2 ns;
    report "t=" & integer'image(t) & " v=" & integer'image(v);
    wait;
  end process;
end architecture;
