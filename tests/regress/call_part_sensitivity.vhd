-- Concurrent statements whose expressions pass parts of signals to
-- functions wait on those parts only: an event on another part of the same
-- signal does not run them again. The functions report when they run after
-- 0 ns; each step of the stimulus changes one part, so one statement at a
-- time runs. An instance whose in port is associated with a part of a
-- signal, or with an element, runs only on events of that part.
package part_funcs is
  function w(s : bit_vector; who : string) return bit;
  function e(b : bit; who : string) return bit;
  function e(b : boolean; who : string) return boolean;
  type pair is record
    a, b : bit_vector(3 downto 0);
  end record;
  signal pk : bit_vector(7 downto 0) := (others => '0');
end part_funcs;

package body part_funcs is
  function w(s : bit_vector; who : string) return bit is
  begin
    if now > 0 ns then
      report who & " ran";
    end if;
    return s(s'left);
  end w;

  function e(b : bit; who : string) return bit is
  begin
    if now > 0 ns then
      report who & " ran";
    end if;
    return b;
  end e;

  function e(b : boolean; who : string) return boolean is
  begin
    if now > 0 ns then
      report who & " ran";
    end if;
    return b;
  end e;
end part_funcs;

use work.part_funcs.all;
entity part_reader is
  generic (id : string);
  port (a : in bit_vector(3 downto 0);
        b : in bit);
end part_reader;

architecture a of part_reader is
  signal y, z : bit;
begin
  y <= w(a, id & " port slice");
  z <= e(b, id & " port element");
end a;

use work.part_funcs.all;
entity call_part_sensitivity is
end call_part_sensitivity;

architecture a of call_part_sensitivity is
  signal v : bit_vector(7 downto 0) := (others => '0');
  signal r : pair := ((others => '0'), (others => '0'));
  signal s : bit_vector(11 downto 0) := (others => '0');
  signal t : bit_vector(7 downto 0) := (others => '0');
  signal q : bit_vector(7 downto 0) := (others => '0');
  signal event_seen : boolean;
  signal i : integer range 0 to 7 := 0;
  signal y1, y2, y3, y4, y5, y6, y7, y8, y9 : bit;
  signal u : bit_vector(3 downto 0) := (others => '0');
  alias low : bit_vector(1 downto 0) is u(1 downto 0);
begin
  y1 <= w(v(1 downto 0), "slice");
  y2 <= e(v(2), "element");
  y3 <= w(r.a, "record element");
  y4 <= '1' when w(v(4 downto 3), "condition") = '1' else '0';
  with e(pk(1), "package element selector") select
    y5 <= '1' when '1', '0' when others;
  y6 <= e(w(low, "alias inside a call"), "outer call");
  y7 <= e(t(i), "element by signal index");
  y8 <= w((v(5), v(6)), "aggregate of elements");
  assert w(r.b(1 downto 0), "assertion") = '0';
  y9 <= w(pk(3 downto 2), "package slice");
  event_seen <= e(q(3)'event, "event of element");
  postponed assert w(q(5 downto 4), "postponed assertion") = '0';
  u0 : entity work.part_reader generic map ("u0") port map (a => s(3 downto 0), b => s(8));
  u1 : entity work.part_reader generic map ("u1") port map (a => s(7 downto 4), b => s(9));

  stim : process
    procedure step(what : string) is
    begin
      report "-- " & what;
    end step;
  begin
    wait for 1 ns;
    step("v(7), r.b(3), pk(7), s(11), u(3), q(7): nothing runs");
    v(7) <= '1';
    r.b(3) <= '1';
    pk(7) <= '1';
    s(11) <= '1';
    u(3) <= '1';
    q(7) <= '1';
    wait for 1 ns;
    step("v(0)");
    v(0) <= '1';
    wait for 1 ns;
    step("u(1)");
    u(1) <= '1';
    wait for 1 ns;
    step("v(2)");
    v(2) <= '1';
    wait for 1 ns;
    step("r.a(0)");
    r.a(0) <= '1';
    wait for 1 ns;
    step("v(3)");
    v(3) <= '1';
    wait for 1 ns;
    step("pk(1)");
    pk(1) <= '1';
    wait for 1 ns;
    step("v(6)");
    v(6) <= '1';
    wait for 1 ns;
    step("i");
    i <= 7;
    wait for 1 ns;
    step("t(5)");
    t(5) <= '1';
    wait for 1 ns;
    step("r.b(0)");
    r.b(0) <= '1';
    wait for 1 ns;
    step("pk(2)");
    pk(2) <= '1';
    wait for 1 ns;
    step("q(3)");
    q(3) <= '1';
    wait for 1 ns;
    step("q(4)");
    q(4) <= '1';
    wait for 1 ns;
    step("s(5)");
    s(5) <= '1';
    wait for 1 ns;
    step("s(8)");
    s(8) <= '1';
    wait;
  end process;
end a;
