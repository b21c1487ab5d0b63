-- Ports of a record type associated element by element (r.lo => x,
-- r.hi => y): of modes in, out and inout, on two instances of one entity
-- (shared under -D1 and -D0 -fn) and on a block.
package rep_types is
  type pair is record
    lo, hi : bit;
  end record;
end package;

use work.rep_types.all;
entity rep_leaf is
  port (a : in pair; q : out pair; b : inout pair);
end entity;
architecture a of rep_leaf is
begin
  q <= (lo => a.hi, hi => a.lo);
  b <= (lo => not a.lo, hi => a.hi);
end architecture;

use work.rep_types.all;
entity record_element_ports is
end entity;
architecture a of record_element_ports is
  signal s, t : bit;
  signal q1l, q1h, b1l, b1h, q2l, q2h, b2l, b2h, kl, kh : bit;
begin
  u1 : entity work.rep_leaf port map (a.lo => s, a.hi => t, q.lo => q1l, q.hi => q1h, b.lo => b1l, b.hi => b1h);
  u2 : entity work.rep_leaf port map (a.hi => s, a.lo => t, q.hi => q2h, q.lo => q2l, b.hi => b2h, b.lo => b2l);
  blk : block
    port (r : out pair; ri : in pair);
    port map (r.lo => kl, r.hi => kh, ri.lo => s, ri.hi => t);
  begin
    r <= (lo => ri.hi, hi => ri.lo);
  end block;
  process is
  begin
    for k in 1 to 2 loop
      wait for 1 ns;
      report "u1 " & bit'image(q1l) & bit'image(q1h) & bit'image(b1l) & bit'image(b1h);
      report "u2 " & bit'image(q2l) & bit'image(q2h) & bit'image(b2l) & bit'image(b2h);
      report "block " & bit'image(kl) & bit'image(kh);
      s <= '1';
    end loop;
    wait;
  end process;
end architecture;
