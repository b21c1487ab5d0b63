-- Three architectures of one entity, each naming itself and the iteration
-- that runs it; the default binding takes the last one analysed (high)
entity iter_leaf is
  generic (n : integer := 0);
end entity;

architecture low of iter_leaf is
begin
  process
  begin
    wait for n * 1 ns;
    report "iteration " & integer'image(n) & " runs low";
    wait;
  end process;
end architecture;

architecture mid of iter_leaf is
begin
  process
  begin
    wait for n * 1 ns;
    report "iteration " & integer'image(n) & " runs mid";
    wait;
  end process;
end architecture;

architecture high of iter_leaf is
begin
  process
  begin
    wait for n * 1 ns;
    report "iteration " & integer'image(n) & " runs high";
    wait;
  end process;
end architecture;
