-- An entity that instantiates itself by direct entity instantiation, with a
-- smaller generic, until an if-generate ends the recursion. Each leaf
-- drives its own element of the top's vector through the slices its
-- ancestors pass down; the leaves at odd positions invert their input.
entity rtree is
  generic (h : natural; base : natural);
  port (i : in bit; o : out bit_vector(0 to 2**h - 1));
end entity;
architecture rec of rtree is
begin
  leaf : if h = 0 generate
    constant flip : bit := bit'val(base mod 2);
  begin
    o(0) <= i xor flip;
  end generate;
  node : if h > 0 generate
    l : entity work.rtree(rec) generic map (h => h - 1, base => base)
      port map (i => i, o => o(0 to 2**(h-1) - 1));
    r : entity work.rtree(rec) generic map (h => h - 1, base => base + 2**(h-1))
      port map (i => i, o => o(2**(h-1) to 2**h - 1));
  end generate;
end architecture;

-- The same recursion through a component bound by default, the two
-- children made by a for-generate inside the if-generate that ends it.
entity ftree is
  generic (h : natural);
  port (i : in bit; o : out bit_vector(0 to 2**h - 1));
end entity;
architecture rec of ftree is
  component ftree is
    generic (h : natural);
    port (i : in bit; o : out bit_vector(0 to 2**h - 1));
  end component;
begin
  leaf : if h = 0 generate
    o(0) <= not i;
  end generate;
  node : if h > 0 generate
    g : for k in 0 to 1 generate
      c : ftree generic map (h => h - 1) port map (i => i, o => o(k * 2**(h-1) to (k + 1) * 2**(h-1) - 1));
    end generate;
  end generate;
end architecture;

entity recursive_entity is
end entity;
architecture a of recursive_entity is
  signal s : bit;
  signal v : bit_vector(0 to 7);
  signal w : bit_vector(0 to 1);
  signal f : bit_vector(0 to 3);
begin
  t3 : entity work.rtree(rec) generic map (h => 3, base => 0) port map (i => s, o => v);
  t1 : entity work.rtree(rec) generic map (h => 1, base => 1) port map (i => s, o => w);
  t2 : entity work.ftree(rec) generic map (h => 2) port map (i => s, o => f);
  process is
    function image(b : bit_vector) return string is
      variable text : string(1 to b'length);
    begin
      for k in b'range loop
        text(k - b'left + 1) := bit'image(b(k))(2);
      end loop;
      return text;
    end function;
  begin
    wait for 1 ns;
    report "v = " & image(v) & ", w = " & image(w) & ", f = " & image(f);
    s <= '1';
    wait for 1 ns;
    report "v = " & image(v) & ", w = " & image(w) & ", f = " & image(f);
    wait;
  end process;
end architecture;
