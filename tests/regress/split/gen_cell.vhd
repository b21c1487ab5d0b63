-- Generate statements whose condition and range come from the instance's
-- generics (an entity of library cells).
entity gen_cell is
  generic (width : natural := 4; n : natural := 2);
  port (o : out natural);
end;
architecture a of gen_cell is
  signal parts : bit_vector(0 to 7);
begin
  wide : if width > 8 generate
    o <= 100;
  end generate;
  narrow : if width <= 8 generate
    o <= 1;
  end generate;
  ones : for i in 0 to n - 1 generate
    parts(i) <= '1';
  end generate;
  process
    variable text : string(1 to 8);
  begin
    wait for 1 ns;
    for i in parts'range loop
      text(i + 1) := character'val(character'pos('0') + bit'pos(parts(i)));
    end loop;
    report "width " & integer'image(width) & ": parts " & text;
    wait;
  end process;
end;
