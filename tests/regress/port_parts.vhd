-- Ports mapped to parts of signals: an element s(3) and slices s(11 downto 8)
-- and t(11 downto 8). What the instance reads comes from exactly those bits
-- of t, and what it writes reaches exactly those bits of s.
entity nibble is
  port (i : in bit_vector(3 downto 0);
        o : out bit_vector(3 downto 0);
        b : out bit);
end nibble;

architecture a of nibble is
begin
  o <= not i;
  b <= '1' after 1 ns;
end a;

entity port_parts is
end port_parts;

architecture a of port_parts is
  signal s : bit_vector(15 downto 0) := x"0000";
  signal t : bit_vector(15 downto 0) := x"0A50";

  function hex (v : bit_vector(15 downto 0)) return string is
    constant digits : string(1 to 16) := "0123456789ABCDEF";
    variable text : string(1 to 4);
    variable n : integer;
  begin
    for d in 0 to 3 loop
      n := 0;
      for k in 3 downto 0 loop
        n := 2 * n;
        if v(4 * (3 - d) + k) = '1' then
          n := n + 1;
        end if;
      end loop;
      text(d + 1) := digits(n + 1);
    end loop;
    return text;
  end hex;
begin
  u : entity work.nibble port map (i => t(11 downto 8), o => s(11 downto 8), b => s(3));
  process
  begin
    wait for 2 ns;
    report "s = " & hex(s);
    t <= x"F5AF";
    wait for 1 ns;
    report "s = " & hex(s);
    wait;
  end process;
end a;
