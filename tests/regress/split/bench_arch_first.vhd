architecture first of split_bench is
begin
  process begin report "architecture first"; wait; end process;
end;
