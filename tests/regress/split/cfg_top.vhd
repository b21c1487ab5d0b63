-- Instances bound by a configuration declaration of their own file
-- (cfg_top_cfg.vhd): a component with fewer generics than the entity, and
-- a component named like an entity of the library.
entity cfg_top is end;
architecture s of cfg_top is
  component comp is
    generic (dummy_value : integer := 3);
    port (o : out integer);
  end component;
  component other is
    generic (a : integer := 5);
    port (o : out integer);
  end component;
  signal o1, o2 : integer;
begin
  u1 : comp port map (o => o1);
  u2 : other port map (o => o2);
  process
  begin
    wait for 1 ns;
    report "o1 = " & integer'image(o1) & ", o2 = " & integer'image(o2);
    wait;
  end process;
end;
