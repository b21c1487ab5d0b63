-- Ports associated element by element (p(0) => x, p(1) => y, slices too)
-- pass values in the same delta as a whole-signal association: out and
-- inout ports to unresolved and resolved actuals, and an in port from its
-- actuals. Then a leaf that assigns elements of such ports, waits on them
-- and asks 'EVENT of one.
library ieee;
use ieee.std_logic_1164.all;
entity epd_leaf is
  port (i : in bit; o : out bit_vector(1 downto 0); io : inout bit_vector(1 downto 0);
        so : out bit_vector(3 downto 0); sio : inout bit_vector(3 downto 0);
        ro : out std_logic_vector(1 downto 0); rio : inout std_logic_vector(1 downto 0);
        ii : in bit_vector(1 downto 0); oi : out bit_vector(1 downto 0));
end entity;
architecture a of epd_leaf is
begin
  o <= i & i;
  io <= i & i;
  so <= i & i & i & i;
  sio <= i & i & i & i;
  ro <= (others => to_stdulogic(i));
  rio <= (others => to_stdulogic(i));
  oi <= ii;
end architecture;

library ieee;
use ieee.std_logic_1164.all;
entity element_port_delta is
end entity;
architecture a of element_port_delta is
  signal i, d1, d2 : bit;
  signal x, y, a, b : bit;
  signal s1, s2, s3, s4 : bit_vector(1 downto 0);
  signal rx, ry, ra, rb : std_logic;
  signal zi : bit_vector(1 downto 0);
  -- late(k): the chain had reached d2 when actual k changed (a delta late)
  signal late : bit_vector(0 to 12);
begin
  u : entity work.epd_leaf port map (i => i, o(0) => x, o(1) => y, io(0) => a, io(1) => b,
                                    so(1 downto 0) => s1, so(3 downto 2) => s2,
                                    sio(3 downto 2) => s3, sio(1 downto 0) => s4,
                                    ro(0) => rx, ro(1) => ry, rio(1) => ra, rio(0) => rb, ii(0) => i, ii(1) => i, oi => zi);
  i <= '1' after 1 ns;
  d1 <= i;
  d2 <= d1;
  -- Each watcher notes, when its actual changes after the start, whether
  -- d2 has already changed: d1 = '1' and d2 = '0' in the delta after i
  -- changes, which is when the leaf's assignments reach its actuals.
  process
  begin
    wait for 500 ps;
    wait on x;
    late(0) <= d2;
    wait;
  end process;
  process
  begin
    wait for 500 ps;
    wait on y;
    late(1) <= d2;
    wait;
  end process;
  process
  begin
    wait for 500 ps;
    wait on a;
    late(2) <= d2;
    wait;
  end process;
  process
  begin
    wait for 500 ps;
    wait on b;
    late(3) <= d2;
    wait;
  end process;
  process
  begin
    wait for 500 ps;
    wait on s1;
    late(4) <= d2;
    wait;
  end process;
  process
  begin
    wait for 500 ps;
    wait on s2;
    late(5) <= d2;
    wait;
  end process;
  process
  begin
    wait for 500 ps;
    wait on s3;
    late(6) <= d2;
    wait;
  end process;
  process
  begin
    wait for 500 ps;
    wait on s4;
    late(7) <= d2;
    wait;
  end process;
  process
  begin
    wait for 500 ps;
    wait on rx;
    late(8) <= d2;
    wait;
  end process;
  process
  begin
    wait for 500 ps;
    wait on ry;
    late(9) <= d2;
    wait;
  end process;
  process
  begin
    wait for 500 ps;
    wait on zi;
    late(10) <= d2;
    wait;
  end process;
  process
  begin
    wait for 500 ps;
    wait on ra;
    late(11) <= d2;
    wait;
  end process;
  process
  begin
    wait for 500 ps;
    wait on rb;
    late(12) <= d2;
    wait;
  end process;
  process
  begin
    wait for 3 ns;
    for k in late'range loop
      report "actual " & integer'image(k) & " late: " & bit'image(late(k));
    end loop;
    wait;
  end process;
end architecture;

entity epe_leaf is
  port (i : in bit_vector(1 downto 0); o : out bit_vector(1 downto 0); io : inout bit_vector(0 to 1));
end entity;
architecture a of epe_leaf is
begin
  process (i)
  begin
    o(0) <= i(1);
    o(1) <= i(0);
  end process;
  process
  begin
    wait on i;
    io(1) <= i(0);
    wait on io;
    report "io read back " & bit'image(io(0)) & bit'image(io(1)) & " event " & boolean'image(io'event);
  end process;
end architecture;

entity element_port_events is
end entity;
architecture a of element_port_events is
  signal x, y, p, q, r, s : bit;
begin
  u : entity work.epe_leaf port map (i(0) => x, i(1) => y, o(1) => p, o(0) => q, io(0) => r, io(1) => s);
  process
  begin
    x <= '1' after 1 ns;
    wait on p;
    wait for 1 ns;
    report "p q = " & bit'image(p) & bit'image(q);
    wait on s;
    report "r s = " & bit'image(r) & bit'image(s);
    wait;
  end process;
end architecture;
