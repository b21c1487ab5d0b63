-- Two-dimensional arrays: equality and inequality of whole values that
-- differ past the first row, of constants, variables, signals, function
-- results and values of unconstrained types of other shapes; assignment
-- and aggregates of them.
library ieee;
use ieee.std_logic_1164.all;
entity array_2d_operations is end entity;
architecture a of array_2d_operations is
  type m2i is array (0 to 3, 7 downto 0) of integer;
  type m2c is array (0 to 1, 0 to 2) of character;
  type m2l is array (1 to 4, 0 to 7) of std_logic;
  type grid is array (natural range <>, natural range <>) of bit;
  constant k1 : m2c := ("abc", "def");
  constant k2 : m2c := ("abc", "dex");
  signal s1, s2 : m2l := (others => (others => '0'));
  function diagonal(n : integer) return m2i is
    variable r : m2i := (others => (others => 0));
  begin
    for i in 0 to 3 loop
      r(i, i + n) := i + 1;
    end loop;
    return r;
  end function;
  function cells(rows, cols : integer; one_at : integer) return grid is
    variable r : grid(0 to rows - 1, 0 to cols - 1) := (others => (others => '0'));
  begin
    if one_at >= 0 then
      r(one_at / cols, one_at mod cols) := '1';
    end if;
    return r;
  end function;
  function img(b : boolean) return string is
  begin
    if b then return "T"; else return "F"; end if;
  end function;
begin
  process
    variable g1, g2 : m2i := (others => (others => 0));
    variable c1, c2 : m2c := (others => "abc");
    variable l1 : m2l := (others => (others => '0'));
    variable l2 : m2l := (2 => "00000001", others => (others => '0'));
    variable m : m2i;
  begin
    g2(1, 5) := 1;
    report "int " & img(g1 = g2) & img(g1 /= g2);
    g2(1, 5) := 0;
    g2(3, 0) := 9;
    report "int last " & img(g1 = g2) & img(g1 /= g2);
    g2 := g1;
    report "int copy " & img(g1 = g2) & img(g1 /= g2);
    c2(1, 2) := 'z';
    report "char " & img(c1 = c2) & img(c1 /= c2);
    c2(0, 0) := 'z';
    report "char first " & img(c1 = c2) & img(c1 /= c2);
    report "const " & img(k1 = k2) & img(k1 /= k2) & img(k1 = ("abc", "def"));
    report "logic " & img(l1 = l2) & img(l1 /= l2);
    l1(2, 7) := '1';
    report "logic same " & img(l1 = l2) & img(l1 /= l2);
    m := diagonal(2);
    report "function " & img(m = diagonal(2)) & img(m = diagonal(3)) & img(diagonal(1) /= diagonal(1));
    report "aggregate " & integer'image(m(3, 5)) & integer'image(m(0, 2)) & integer'image(m(1, 2));
    m := (0 => (others => 7), 2 => (5 => 3, others => 1), others => (others => 0));
    report "aggregate elements " & integer'image(m(0, 0)) & integer'image(m(2, 5)) & integer'image(m(2, 4))
      & integer'image(m(3, 7));
    report "grid " & img(cells(2, 6, 7) = cells(2, 6, 7)) & img(cells(2, 6, 7) = cells(2, 6, 8))
      & img(cells(2, 6, -1) = cells(3, 4, -1)) & img(cells(2, 6, -1) /= cells(3, 4, -1))
      & img(cells(2, 6, -1) = cells(2, 6, -1));
    s2(4, 7) <= '1';
    wait for 1 ns;
    report "signal " & img(s1 = s2) & img(s1 /= s2);
    s1 <= s2;
    wait for 1 ns;
    report "signal copy " & img(s1 = s2) & img(s1 /= s2) & std_logic'image(s1(4, 7));
    wait;
  end process;
end architecture;
