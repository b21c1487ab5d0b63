-- An instance of two architectures in a for generate, bound per iteration by
-- a configuration of its own file
entity it_leaf is
  generic (tag : integer := 0);
end entity;
architecture one of it_leaf is
begin
  process is
  begin
    wait for tag * 1 ns;
    report "one " & integer'image(tag);
    wait;
  end process;
end architecture;
architecture two of it_leaf is
begin
  process is
  begin
    wait for tag * 1 ns;
    report "two " & integer'image(tag);
    wait;
  end process;
end architecture;
