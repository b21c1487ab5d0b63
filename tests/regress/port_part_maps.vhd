-- Ports mapped to parts of signals, bound by the code generator (no
-- substitution by the elaborator): a slice mapped to a formal of the other
-- direction, watched by a process of the instance (a slice at the start of
-- its signal, and one inside it, whose last element changes alone); a
-- slice driven through
-- an out port; a record element driven through an out port.
entity swap is
  port (i : in bit_vector(0 to 3);
        o : out bit_vector(3 downto 0));
end swap;

architecture a of swap is
begin
  watch : process (i)
  begin
    report "i = " & bit'image(i(0)) & bit'image(i(1)) & bit'image(i(2)) & bit'image(i(3));
    o <= i;
  end process;
end a;

entity setter is
  port (x : out integer);
end setter;

architecture a of setter is
begin
  x <= 5 after 1 ns;
end a;

entity port_part_maps is
end port_part_maps;

architecture a of port_part_maps is
  type pair is record
    a, b : integer;
  end record;
  signal s : bit_vector(7 downto 0) := x"00";
  signal t : bit_vector(7 downto 0) := x"00";
  signal r : pair := (1, 2);

  function bits (v : bit_vector(7 downto 0)) return string is
    variable text : string(1 to 8);
  begin
    for k in 7 downto 0 loop
      if v(k) = '1' then
        text(8 - k) := '1';
      else
        text(8 - k) := '0';
      end if;
    end loop;
    return text;
  end bits;
begin
  u1 : entity work.swap port map (i => s(7 downto 4), o => t(3 downto 0));
  u2 : entity work.setter port map (x => r.b);
  u3 : entity work.swap port map (i => s(5 downto 2), o => open);
  process
  begin
    wait for 2 ns;
    report "r = " & integer'image(r.a) & " " & integer'image(r.b);
    s(0) <= '1';  -- outside the port's slice: the instance sleeps
    wait for 1 ns;
    s(7) <= '1';
    wait for 1 ns;
    report "t = " & bits(t);
    s <= x"5A";  -- the whole signal: the slice changes
    wait for 1 ns;
    report "t = " & bits(t);
    s(2) <= '1';  -- the last element of u3's slice only
    wait for 1 ns;
    wait;
  end process;
end a;
