-- A physical type closed by `end units` and its own name.
entity end_units_name is end;
architecture a of end_units_name is
  type length is range 0 to 1e9
    units um; mm = 1000 um;
  end units length;
begin
  process begin
    report "1 mm = " & integer'image(length'pos(1 mm)) & " um";
    wait;
  end process;
end;
