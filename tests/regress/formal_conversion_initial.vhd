-- An out port converted on its formal side drives its actual from the
-- start: the actual's initial value is the converted port default.
entity formal_conversion_initial_unit is
  port (o : out integer := 3);
end;
architecture x of formal_conversion_initial_unit is
begin
  process begin
    wait for 1 ns;
    o <= 7;
    wait;
  end process;
end;
entity formal_conversion_initial is end;
architecture t of formal_conversion_initial is
  function to_bit(n : integer) return bit is
  begin
    if n > 6 then return '1'; else return '0'; end if;
  end to_bit;
  signal so : bit := '1';
begin
  u : entity work.formal_conversion_initial_unit port map (to_bit(o) => so);
  process begin
    report "so=" & bit'image(so);
    wait for 2 ns;
    report "so=" & bit'image(so);
    wait;
  end process;
end;
