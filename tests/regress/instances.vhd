-- Two instances of one entity: each toggles its own output with its own
-- period; an input port mapped to an expression enables the toggling and
-- the assertion inside the instance names the instance.
entity toggler is
  generic (half_period : time := 10 ns);
  port (enable : in bit; o : out bit);
end toggler;

architecture a of toggler is
begin
  process
  begin
    assert false report "toggle" severity note;
    if enable = '1' then
      o <= '1';
      wait for half_period;
      o <= '0';
    end if;
    wait for half_period;
  end process;
end a;

entity instances is
end instances;

architecture rtl of instances is
  component toggler
    generic (half_period : time := 10 ns);
    port (enable : in bit; o : out bit);
  end component;
  signal x, y : bit;
begin
  u1 : toggler generic map (5 ns) port map (enable => '1', o => x);
  u2 : toggler generic map (half_period => 7 ns) port map (enable => '1', o => y);

  watch : process (x, y)
  begin
    if x = '1' then report "x is 1"; else report "x is 0"; end if;
    if y = '1' then report "y is 1"; else report "y is 0"; end if;
  end process;
end rtl;
