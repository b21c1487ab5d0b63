-- Ports associated element by element: an inout port of an instance
-- (p(0) => x, p(1) => y), the same through a component, and the ports of
-- a block: an inout one element by element followed by whole ports. The
-- port drives its actuals and reads back what it drives.
entity sei_leaf is
  port (i : in bit; p : inout bit_vector(1 downto 0); seen : out bit_vector(1 downto 0));
end entity;
architecture a of sei_leaf is
begin
  p <= i & not i;
  seen <= p;
end architecture;

library work;
use work.all;
entity subelement_inout is
end entity;
architecture a of subelement_inout is
  component sei_leaf is
    port (i : in bit; p : inout bit_vector(1 downto 0); seen : out bit_vector(1 downto 0));
  end component;
  signal s : bit;
  signal x, y, cx, cy, bx, by : bit;
  signal seen, cseen, bseen, z : bit_vector(1 downto 0);
begin
  u : entity work.sei_leaf port map (i => s, p(0) => x, p(1) => y, seen => seen);
  c : sei_leaf port map (i => s, p(1) => cy, p(0) => cx, seen => cseen);
  b : block
    port (bi : in bit; bp : inout bit_vector(0 to 1); bs : out bit_vector(0 to 1);
          q : out bit_vector(1 downto 0));
    port map (bi => s, bp(0) => bx, bp(1) => by, bs => bseen, q => z);
  begin
    bp <= (not bi) & bi;
    bs <= bp;
    q <= bp;
  end block;
  process is
  begin
    for k in 1 to 2 loop
      wait for 1 ns;
      report "x y = " & bit'image(x) & bit'image(y) & ", seen = " & bit'image(seen(1)) & bit'image(seen(0));
      report "component " & bit'image(cx) & bit'image(cy) & bit'image(cseen(1)) & bit'image(cseen(0));
      report "block " & bit'image(bx) & bit'image(by) & bit'image(bseen(0)) & bit'image(bseen(1));
      report "q = " & bit'image(z(1)) & bit'image(z(0));
      s <= '1';
    end loop;
    wait;
  end process;
end architecture;
