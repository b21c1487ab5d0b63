-- Path and instance names: messages name the innermost design entity;
-- PATH_NAME and INSTANCE_NAME name objects, processes and places, inside
-- a component instance and nested blocks.
entity leaf is
  port (o : out bit);
end leaf;

architecture a of leaf is
  signal s : bit;
begin
  p : process
  begin
    report "leaf path " & s'path_name;
    report "leaf inst " & s'instance_name;
    report "proc path " & p'path_name;
    o <= '1';
    wait;
  end process;
end a;

entity path_names is
end path_names;

architecture rtl of path_names is
  component leaf
    port (o : out bit);
  end component;
  signal x : bit;
begin
  u1 : leaf port map (x);

  outer : block
    signal t : bit;
  begin
    inner : block
      signal w : bit;
    begin
      check : process
      begin
        report "inner path " & w'path_name;
        report "inner inst " & w'instance_name;
        report "outer signal " & t'path_name;
        report "here " & check'instance_name;
        assert false report "in nested blocks" severity note;
        wait;
      end process;
    end block inner;
  end block outer;

  watch : process (x)
  begin
    if x = '1' then
      report "port of u1 drives x";
    end if;
  end process;
end rtl;
