-- Signals whose bounds come from the generics of the instance that
-- declares them, and ports of the top entity of unconstrained types with
-- defaults: bound once the design is elaborated, without -fn.
entity fifo is
  generic (depth : integer := 1; width : natural := 8);
  port (o : out integer);
end;
architecture a of fifo is
  signal free : bit_vector(depth downto 0) := (others => '1');
  signal r : bit_vector(width - 1 downto 0);
begin
  o <= free'length * 100 + r'left;
end;
entity bounds_from_generics is
  port (s : in string := "abcdef"; v : in bit_vector := "101");
end;
architecture a of bounds_from_generics is
  signal o1, o2 : integer;
begin
  u1 : entity work.fifo generic map (depth => 3) port map (o => o1);
  u2 : entity work.fifo generic map (depth => 5, width => 4) port map (o => o2);
  process begin
    report "s = " & s & " left " & integer'image(s'left) & " v'length " & integer'image(v'length);
    wait for 1 ns;
    report "u1 " & integer'image(o1) & " u2 " & integer'image(o2);
    wait;
  end process;
end;
