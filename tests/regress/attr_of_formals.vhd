-- User-defined attributes of the generics and ports of an instantiated
-- entity, specified in the entity and read in its architecture.
entity attr_cell is
  generic (gen_in : integer := 4);
  port (prt_in : in bit := '1');
  attribute attr1 : integer;
  attribute attr1 of gen_in : constant is 11;
  attribute attr1 of prt_in : signal is 22;
end;
architecture a of attr_cell is
  attribute attr2 : string;
  signal local : bit;
  attribute attr2 of local : signal is "inner";
begin
  process begin
    report "gen " & integer'image(gen_in'attr1) & " prt " & integer'image(prt_in'attr1) & " local " & local'attr2 &
           " generic " & integer'image(gen_in);
    wait;
  end process;
end;
entity attr_of_formals is end;
architecture a of attr_of_formals is
  signal s : bit;
begin
  u1 : entity work.attr_cell generic map (gen_in => 7) port map (prt_in => s);
  u2 : entity work.attr_cell port map (prt_in => s);
end;
