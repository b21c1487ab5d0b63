-- Instances of a component that no entity matches, inside generates inside
-- an if generate whose condition is false: they need no binding
entity uun_sub is
  generic (kind : string := "A"; n : natural := 2);
  port (y : out bit);
end entity uun_sub;

architecture a of uun_sub is
  component uun_missing is
    port (o : out bit);
  end component;
begin
  ga : if kind = "A" generate
    y <= '1';
  end generate;
  gb : if kind = "B" generate
    l : for i in 0 to 1 generate
      u : uun_missing port map (o => open);
    end generate;
  end generate;
  gc : if kind = "C" generate
    l : for i in 0 to n - 1 generate
      m : for j in i to n generate
        c : if j > i generate
          u : uun_missing port map (o => open);
        end generate;
      end generate;
    end generate;
  end generate;
end architecture a;

entity unbound_untaken_nested is
end entity unbound_untaken_nested;

architecture a of unbound_untaken_nested is
  component uun_missing is
    port (o : out bit);
  end component;
  constant used : boolean := false;
  signal y1, y2 : bit;
begin
  s1 : entity work.uun_sub generic map (kind => "A") port map (y1);
  s2 : entity work.uun_sub generic map (kind => "A", n => 3) port map (y2);
  gt : if used generate
    l : for i in 1 to 2 generate
      u : uun_missing port map (o => open);
    end generate;
  end generate;
  process
  begin
    wait for 1 ns;
    report "y1=" & bit'image(y1) & " y2=" & bit'image(y2);
    wait;
  end process;
end architecture a;
