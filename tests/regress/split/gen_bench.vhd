library cells;
entity gen_bench is end;
architecture a of gen_bench is
  signal o1, o2 : natural;
begin
  u1 : entity cells.gen_cell generic map (width => 16, n => 3) port map (o => o1);
  u2 : entity cells.gen_cell port map (o => o2);
  process
  begin
    wait for 2 ns;
    report "o1 = " & integer'image(o1) & ", o2 = " & integer'image(o2);
    wait;
  end process;
end;
