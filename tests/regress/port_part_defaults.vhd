-- The defaults of out and buffer ports whose actuals are elements and
-- slices of signals give those parts their initial values (the rest of
-- the signal keeps its own); a port driven later by its instance too.
entity port_part_defaults_unit is
  port (a : out integer := 11; v : out bit_vector(1 to 2) := "10"; c : out integer := 12; e : buffer integer := 14);
end;
architecture x of port_part_defaults_unit is
begin
  process begin
    wait for 2 ns;
    c <= 20;
    wait;
  end process;
  e <= e + 1 after 1 ns when e < 16;
end;
entity port_part_defaults is end;
architecture t of port_part_defaults is
  type iv is array (1 to 3) of integer;
  signal arr : iv;
  signal bv : bit_vector(0 to 4);
  signal c1, e1 : integer;
begin
  u1 : entity work.port_part_defaults_unit port map (a => arr(2), v => bv(1 to 2), c => c1, e => e1);
  u2 : entity work.port_part_defaults_unit port map (a => arr(3), v => bv(3 to 4), c => arr(1), e => open);
  process begin
    report "arr=" & integer'image(arr(1)) & "," & integer'image(arr(2)) & "," & integer'image(arr(3)) &
       " bv=" & bit'image(bv(0)) & bit'image(bv(1)) & bit'image(bv(2)) & bit'image(bv(3)) & bit'image(bv(4)) & " c1=" & integer'image(c1) & " e1=" & integer'image(e1);
    wait for 3 ns;
    report "arr=" & integer'image(arr(1)) & "," & integer'image(arr(2)) & "," & integer'image(arr(3)) & " c1=" & integer'image(c1) & " e1=" & integer'image(e1);
    wait;
  end process;
end;
