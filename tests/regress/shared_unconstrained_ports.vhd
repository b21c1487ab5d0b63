-- Ports of an unconstrained array type in instances of one entity whose
-- actuals differ in length and direction (and one pair that agrees): each
-- instance's ports take their own actual's subtype.
entity shared_unconstrained_ports_unit is
  port (v : in bit_vector; w : out bit_vector);
end;
architecture rtl of shared_unconstrained_ports_unit is
begin
  w <= not v after 1 ns;
  process begin
    wait for 2 ns;
    report "v'length=" & integer'image(v'length) & " v'left=" & integer'image(v'left) &
           " w'left=" & integer'image(w'left) & " w'right=" & integer'image(w'right) &
           " v(v'left)=" & bit'image(v(v'left));
    wait;
  end process;
end;
entity shared_unconstrained_ports is end;
architecture t of shared_unconstrained_ports is
  signal a : bit_vector(0 to 3) := "1100";
  signal b : bit_vector(7 downto 2) := "011111";
  signal c : bit_vector(1 to 4) := "0001";
  signal x : bit_vector(3 downto 0);
  signal y : bit_vector(1 to 6);
  signal z : bit_vector(4 downto 1);
begin
  u1 : entity work.shared_unconstrained_ports_unit port map (v => a, w => x);
  u2 : entity work.shared_unconstrained_ports_unit port map (v => b, w => y);
  u3 : entity work.shared_unconstrained_ports_unit port map (v => c, w => z);
  process begin
    wait for 3 ns;
    report "x(3)=" & bit'image(x(3)) & " x(0)=" & bit'image(x(0)) & " y(1)=" & bit'image(y(1)) &
           " y(6)=" & bit'image(y(6)) & " z(4)=" & bit'image(z(4)) & " z(1)=" & bit'image(z(1));
    wait;
  end process;
end;
