-- Ports and signals whose bounds come from the attributes of a generic of
-- an unconstrained array type, in instances whose actuals have different
-- lengths and directions, of the same bounds but other values, or that leave
-- the generic at its default.
entity shared_generic_array_bounds_unit is
  generic (init : bit_vector := "01");
  port (q : out bit_vector(init'range));
end;
architecture rtl of shared_generic_array_bounds_unit is
  signal r : bit_vector(init'range) := init;
  signal s : bit_vector(init'length - 1 downto 0) := init;
  signal t : bit_vector(init'low to init'high) := init;
  signal u : bit_vector(init'right to init'left + 1);
begin
  q <= not r after 1 ns;
  process begin
    wait for 2 ns;
    report "r'left=" & integer'image(r'left) & " r'right=" & integer'image(r'right) &
           " s'left=" & integer'image(s'left) & " t'left=" & integer'image(t'left) &
           " t'right=" & integer'image(t'right) & " u'length=" & integer'image(u'length) &
           " r(r'left)=" & bit'image(r(r'left)) & " s(0)=" & bit'image(s(0)) & " t(t'right)=" & bit'image(t(t'right));
    wait;
  end process;
end;
entity shared_generic_array_bounds is end;
architecture t of shared_generic_array_bounds is
  constant k : bit_vector(7 downto 2) := "110001";
  signal x : bit_vector(0 to 3);
  signal y : bit_vector(7 downto 2);
  signal z : bit_vector(0 to 1);
  signal w : bit_vector(0 to 3);
begin
  u1 : entity work.shared_generic_array_bounds_unit generic map (init => "1000") port map (q => x);
  u2 : entity work.shared_generic_array_bounds_unit generic map (init => k) port map (q => y);
  u4 : entity work.shared_generic_array_bounds_unit generic map (init => "0110") port map (q => w);
  u3 : entity work.shared_generic_array_bounds_unit port map (q => z);
  process begin
    wait for 3 ns;
    report "x=0111 " & boolean'image(x = "0111") & " y=001110 " & boolean'image(y = "001110") &
           " z=10 " & boolean'image(z = "10") & " w=1001 " & boolean'image(w = "1001");
    wait;
  end process;
end;
