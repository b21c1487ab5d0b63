-- The defaults of out and inout ports of instances of one entity give
-- their whole-signal actuals their initial values: a literal default, a
-- default read from the generic (mapped by one instance, left open by the
-- other), a port driven later by a concurrent assignment and an inout
-- port driven by a process.
entity shared_port_defaults_unit is
  generic (g : integer := 4);
  port (a : out integer := 11; b : out integer := g; c : out integer := 12; d : inout integer := 13);
end;
architecture x of shared_port_defaults_unit is
begin
  c <= 20 after 2 ns;
  process begin
    d <= 21;
    wait;
  end process;
end;
entity shared_port_defaults is end;
architecture t of shared_port_defaults is
  signal a1, b1, c1, d1 : integer;
  signal a2, b2, c2, d2 : integer := 1;
begin
  u1 : entity work.shared_port_defaults_unit port map (a1, b1, c1, d1);
  u2 : entity work.shared_port_defaults_unit generic map (g => 8) port map (a2, b2, c2, d2);
  process begin
    report "a1=" & integer'image(a1) & " b1=" & integer'image(b1) & " c1=" & integer'image(c1) & " d1=" & integer'image(d1);
    report "a2=" & integer'image(a2) & " b2=" & integer'image(b2) & " c2=" & integer'image(c2) & " d2=" & integer'image(d2);
    wait for 3 ns;
    report "a1=" & integer'image(a1) & " b1=" & integer'image(b1) & " c1=" & integer'image(c1) & " d1=" & integer'image(d1);
    report "a2=" & integer'image(a2) & " b2=" & integer'image(b2) & " c2=" & integer'image(c2) & " d2=" & integer'image(d2);
    wait;
  end process;
end;
