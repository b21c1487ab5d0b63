-- A variable and a signal whose ranges read a generic are assigned a value
-- outside them: the design stops at the signal assignment.
entity pgr_local_src is
  generic (W : natural := 3);
end entity pgr_local_src;
architecture rtl of pgr_local_src is
  signal s : integer range 0 to W + 4;
begin
  process
    variable x : integer range 0 to W + 4;
  begin
    x := 7;
    report "x=" & integer'image(x);
    s <= W + 5;
    wait for 1 ns;
    report "s=" & integer'image(s);
    x := W + 5;
    report "x=" & integer'image(x);
    wait;
  end process;
end architecture rtl;
entity port_generic_range_locals is end;
architecture bench of port_generic_range_locals is
begin
  u : entity work.pgr_local_src generic map (W => 3);
end;
