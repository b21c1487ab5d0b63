-- Aggregates of arrays whose bounds read the instance's generics: a
-- constant of a subtype bounded by a generic, an array type whose element
-- subtype reads a generic (constants and signals of it, their initial
-- values and assignments), in two instances of different widths.
entity gba_cell is
  generic (W : integer := 4);
  port (y : out integer);
end entity;
architecture a of gba_cell is
  constant c : bit_vector(W - 1 downto 0) := (1 => '1', others => '0');
  constant p : bit_vector(W - 1 downto 0) := ('1', '0', '1', '1', others => '0');
  type mem is array (0 to 1) of bit_vector(W - 1 downto 0);
  constant rom : mem := (0 => (others => '0'), 1 => (0 => '1', others => '0'));
  signal s : bit_vector(W - 1 downto 0) := (1 => '1', others => '0');
  signal m : mem := rom;
begin
  y <= c'length + m(1)'length;
  process
  begin
    wait for 1 ns;
    report integer'image(W) & ": " & bit'image(c(1)) & bit'image(c(0)) & " " & bit'image(p(W - 1))
      & bit'image(p(W - 3)) & " " & bit'image(rom(1)(0)) & bit'image(rom(1)(1)) & " " & bit'image(s(1))
      & bit'image(m(1)(0));
    s <= (0 => '1', others => '0');
    m <= (others => (2 => '1', others => '0'));
    wait for 1 ns;
    report integer'image(W) & ": " & bit'image(s(1)) & bit'image(s(0)) & " " & bit'image(m(0)(2))
      & bit'image(m(1)(1));
    wait;
  end process;
end architecture;

entity generic_bounded_aggregates is
end entity;
architecture a of generic_bounded_aggregates is
  signal y1, y2 : integer;
begin
  u1 : entity work.gba_cell generic map (W => 4) port map (y1);
  u2 : entity work.gba_cell generic map (W => 6) port map (y2);
  process
  begin
    wait for 3 ns;
    report "lengths " & integer'image(y1) & " " & integer'image(y2);
    wait;
  end process;
end architecture;
