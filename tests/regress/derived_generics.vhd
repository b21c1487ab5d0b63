-- Values computed from generics are known per instance: an architecture
-- constant computed from generics as a generic actual, in a for generate's
-- range and an if generate's condition and as a signal's bound; a generic
-- actual that is an expression of generics. Two instances of each unit
-- map different values.
entity dg_leaf is
  generic (w : integer := 2);
  port (y : out integer);
end entity;
architecture a of dg_leaf is
  signal s : bit_vector(w downto 0) := (others => '0');
begin
  g : for i in 0 to w - 1 generate
    s(i + 1) <= not s(i);
  end generate;
  y <= w * 100 + s'length;
end architecture;

entity dg_mid is
  generic (n : integer := 8; t : integer := 2);
  port (y1, y2, y3 : out integer);
end entity;
architecture a of dg_mid is
  constant q : integer := n / t;
  constant half : integer := q / 2;
  constant low : integer := n / 16;
  signal v : bit_vector(n - 1 downto low);
  signal parts : bit_vector(1 to q) := (others => '0');
  component dg_leaf is
    generic (w : integer := 2);
    port (y : out integer);
  end component;
  for all : dg_leaf use entity work.dg_leaf(a);
begin
  u1 : dg_leaf generic map (w => q) port map (y1);
  u2 : dg_leaf generic map (w => n - 8) port map (y2);
  g : for i in 1 to q generate
    odd : if i mod 2 = 1 generate
      parts(i) <= '1';
    end generate;
  end generate;
  wide : if half > 1 generate
    y3 <= v'length * 1000 + q * 10 + half;
  end generate;
  narrow : if half <= 1 generate
    y3 <= -(v'length * 1000 + q * 10 + half);
  end generate;
  process
    variable count : integer := 0;
  begin
    wait for 1 ns;
    for i in parts'range loop
      if parts(i) = '1' then
        count := count + 1;
      end if;
    end loop;
    report "n=" & integer'image(n) & " parts set " & integer'image(count);
    wait;
  end process;
end architecture;

entity derived_generics is
end entity;
architecture a of derived_generics is
  signal a1, a2, a3, b1, b2, b3 : integer;
begin
  a : entity work.dg_mid generic map (n => 12, t => 3) port map (a1, a2, a3);
  b : entity work.dg_mid generic map (n => 32, t => 4) port map (b1, b2, b3);
  process
  begin
    wait for 2 ns;
    report "a " & integer'image(a1) & " " & integer'image(a2) & " " & integer'image(a3);
    report "b " & integer'image(b1) & " " & integer'image(b2) & " " & integer'image(b3);
    wait;
  end process;
end architecture;
