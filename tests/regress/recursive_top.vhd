-- The top entity instantiates itself under a generate condition on its
-- generic: each level reports once, down to level 0.
entity recursive_top is
  generic (n : natural := 3);
end;
architecture a of recursive_top is
begin
  g : if n > 0 generate
    u : entity work.recursive_top(a) generic map (n => n - 1);
  end generate;
  process
  begin
    report "level " & integer'image(n);
    wait;
  end process;
end;
