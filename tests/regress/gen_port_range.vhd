-- A for generate over the range of an unconstrained port: after
-- elaboration the port has its actual's bounds, and one block is made per
-- index of them, ascending and descending; through a port of an instance
-- around it whose actual is a slice. An if generate on the port's length.
entity count_ones is
  port (v : in bit_vector);
end count_ones;

architecture a of count_ones is
begin
  g : for k in v'range generate
    p : process (v(k))
    begin
      report "v(" & integer'image(k) & ") = " & bit'image(v(k));
    end process;
  end generate;
  r : for k in v'reverse_range generate
    assert false report "reverse " & integer'image(k) severity note;
  end generate;
  l : if v'length > 2 generate
    assert false report "long, from " & integer'image(v'left) severity note;
  end generate;
end a;

entity wrap is
  port (w : in bit_vector);
end wrap;

architecture a of wrap is
begin
  inner : entity work.count_ones port map (v => w);
end a;

entity gen_port_range is
end gen_port_range;

architecture a of gen_port_range is
  signal up : bit_vector(2 to 4) := "101";
  signal down : bit_vector(1 downto 0) := "01";
begin
  u1 : entity work.count_ones port map (v => up);
  u2 : entity work.count_ones port map (v => down);
  u3 : entity work.wrap port map (w => up(3 to 4));
  process
  begin
    wait for 1 ns;
    up(3) <= '1';
    down(1) <= '1';
    wait;
  end process;
end a;
