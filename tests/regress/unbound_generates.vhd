-- Instances in generates that make no block (a false condition, a null
-- range, a condition false for every iteration) need no binding, in an
-- instance's architecture and in the top architecture; the instances of
-- the branches taken are bound and run.
entity ug_cell is
  generic (n : integer := 0);
  port (y : out integer);
end entity;
architecture a of ug_cell is
begin
  y <= n;
end architecture;

entity ug_sub is
  generic (use_cache : bit := '0'; ways : integer := 0);
  port (y : out integer; t : out integer);
end entity;
architecture a of ug_sub is
  component cache is
    port (y : out integer);
  end component;
  type int_array is array (natural range <>) of integer;
  signal s : int_array(0 to 3) := (others => 0);
begin
  g0 : if use_cache = '0' generate
    y <= 1;
  end generate;
  g1 : if use_cache = '1' generate
    u : cache port map (y);
  end generate;
  g2 : for i in 1 to ways generate
    w : cache port map (s(i));
  end generate;
  g3 : for i in 0 to 3 generate
    g4 : if i = 7 generate
      b : block
      begin
        u : cache port map (s(i));
      end block;
    end generate;
    g5 : if i = 2 generate
      c : entity work.ug_cell generic map (n => 20) port map (s(i));
    end generate;
  end generate;
  t <= s(2);
end architecture;

entity unbound_generates is
  generic (big : boolean := false);
end entity;
architecture a of unbound_generates is
  component ram is
    port (y : out integer);
  end component;
  signal y, t, z : integer;
begin
  u : entity work.ug_sub port map (y, t);
  m : if big generate
    r : ram port map (z);
  end generate;
  process
  begin
    wait for 1 ns;
    report "y=" & integer'image(y) & " t=" & integer'image(t);
    wait;
  end process;
end architecture;
