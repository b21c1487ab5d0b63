-- 'PATH_NAME and 'INSTANCE_NAME of an instance's entity and architecture,
-- read in the architecture: the names of the instance, also when the
-- instances share one body (-D1).
entity en_cell is
  generic (g : integer := 3);
end;
architecture a of en_cell is
begin
  process
  begin
    wait for g * 1 ns;
    report en_cell'path_name & " " & en_cell'instance_name & " " & a'path_name & " " & a'instance_name;
    wait;
  end process;
end;
entity shared_unit_names is end;
architecture t of shared_unit_names is
begin
  u1 : entity work.en_cell generic map (1);
  u2 : entity work.en_cell generic map (2);
end;
