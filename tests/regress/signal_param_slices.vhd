-- Signal parameters of unconstrained array types whose actuals are slices
-- of one resolved signal: each call is a driver of the elements of its
-- slice only. Concurrent calls and calls from processes, with delays,
-- element by element, passed on to another procedure, on ascending
-- slices; calls in an entity instantiated twice, on slices of a local
-- signal and on a port mapped to a slice; slices of signal parameters of
-- constrained types passed on; an adder of three calls with carries.
library ieee;
use ieee.std_logic_1164.all;
package signal_param_slices_pkg is
  procedure p(a : std_logic_vector; signal r : out std_logic_vector);
  procedure add(a, b : std_logic_vector; cin : std_logic; signal s : out std_logic_vector; signal co : out std_logic);
  function img(v : std_logic_vector) return string;
end;
package body signal_param_slices_pkg is
  procedure p(a : std_logic_vector; signal r : out std_logic_vector) is
  begin
    r <= a;
  end;
  procedure add(a, b : std_logic_vector; cin : std_logic; signal s : out std_logic_vector; signal co : out std_logic) is
    variable c : std_logic := cin;
    variable r : std_logic_vector(a'length - 1 downto 0);
    alias aa : std_logic_vector(a'length - 1 downto 0) is a;
    alias bb : std_logic_vector(b'length - 1 downto 0) is b;
  begin
    for i in 0 to a'length - 1 loop
      r(i) := aa(i) xor bb(i) xor c;
      c := (aa(i) and bb(i)) or (c and (aa(i) xor bb(i)));
    end loop;
    s <= r;
    co <= c;
  end;
  function img(v : std_logic_vector) return string is
    variable s : string(1 to v'length);
    variable k : integer := 1;
  begin
    for i in v'range loop
      s(k) := std_logic'image(v(i))(2);
      k := k + 1;
    end loop;
    return s;
  end;
end;

library ieee;
use ieee.std_logic_1164.all;
use work.signal_param_slices_pkg.all;
entity signal_param_slices_unit is
  port (a : in std_logic_vector(7 downto 0); y : out std_logic_vector(7 downto 0);
        h : out std_logic_vector(3 downto 0));
end;
architecture a of signal_param_slices_unit is
  signal s : std_logic_vector(7 downto 0);
begin
  p(a(3 downto 0), s(3 downto 0));
  p(a(7 downto 4), s(7 downto 4));
  p(a(7 downto 4), h);
  y <= s;
end;

library ieee;
use ieee.std_logic_1164.all;
use work.signal_param_slices_pkg.all;
entity signal_param_slices is end;
architecture a of signal_param_slices is
  procedure pd(a : std_logic_vector; signal r : out std_logic_vector) is
  begin
    r <= a after 2 ns;
  end;
  procedure pe(a : std_logic_vector; signal r : out std_logic_vector) is
  begin
    for i in a'range loop
      r(i) <= a(i);
    end loop;
  end;
  procedure pn(a : std_logic_vector; signal r : out std_logic_vector) is
  begin
    p(a, r);
  end;
  procedure halves(a : std_logic_vector(4 downto 0); signal r : out std_logic_vector(4 downto 0)) is
    alias ra : std_logic_vector(0 to 4) is r;
  begin
    p(a(4 downto 3), r(4 downto 3));
    p(a(2 downto 0), ra(2 to 4));
  end;
  procedure flip_top(signal r : inout std_logic_vector(5 downto 0)) is
  begin
    p(not r(5 downto 3), r(5 downto 3));
  end;
  signal x : std_logic_vector(7 downto 0) := "10100110";
  signal y : std_logic_vector(7 downto 0) := "00001101";
  signal xa : std_logic_vector(0 to 7) := "10110111";
  signal nx : std_logic_vector(7 downto 0);
  signal q, q_proc, q_cross, q_delay, q_elem, q_nest : std_logic_vector(7 downto 0);
  signal qa : std_logic_vector(0 to 7);
  signal sum, u1_y, u2_y : std_logic_vector(7 downto 0);
  signal u1_h, u2_h : std_logic_vector(7 downto 0);
  signal carry : std_logic_vector(2 downto 0);
  signal q_half : std_logic_vector(9 downto 0);
  signal q_flip : std_logic_vector(7 downto 0) := "11001010";
begin
  p(x(3 downto 0), q(3 downto 0));
  p(x(7 downto 4), q(7 downto 4));
  process begin
    p(x(5 downto 0), q_proc(5 downto 0));
    wait on x;
  end process;
  process begin
    p(x(7 downto 6), q_proc(7 downto 6));
    wait on x;
  end process;
  p(x(7 downto 4), q_cross(3 downto 0));
  p(x(3 downto 0), q_cross(7 downto 4));
  pd(x(2 downto 0), q_delay(2 downto 0));
  pd(x(7 downto 3), q_delay(7 downto 3));
  pe(x(3 downto 0), q_elem(3 downto 0));
  pe(x(7 downto 4), q_elem(7 downto 4));
  pn(x(1 downto 0), q_nest(1 downto 0));
  pn(x(7 downto 2), q_nest(7 downto 2));
  p(xa(0 to 2), qa(0 to 2));
  p(xa(3 to 7), qa(3 to 7));
  add(x(3 downto 0), y(3 downto 0), '0', sum(3 downto 0), carry(0));
  add(x(6 downto 4), y(6 downto 4), carry(0), sum(6 downto 4), carry(1));
  add(x(7 downto 7), y(7 downto 7), carry(1), sum(7 downto 7), carry(2));
  nx <= not x;
  u1 : entity work.signal_param_slices_unit port map (x, u1_y, u1_h(7 downto 4));
  u2 : entity work.signal_param_slices_unit port map (nx, u2_y, u1_h(3 downto 0));
  halves(x(7 downto 3), q_half(9 downto 5));
  halves(x(4 downto 0), q_half(4 downto 0));
  process begin
    wait for 1 ns;
    flip_top(q_flip(6 downto 1));
    wait for 1 ns;
    flip_top(q_flip(7 downto 2));
    wait;
  end process;
  process
    procedure show is
    begin
      report "q=" & img(q) & " proc=" & img(q_proc) & " cross=" & img(q_cross) & " delay=" & img(q_delay);
      report "elem=" & img(q_elem) & " nest=" & img(q_nest) & " asc=" & img(qa) & " sum=" & img(sum);
      report "carry=" & img(carry) & " u1=" & img(u1_y) & " u2=" & img(u2_y) & " h=" & img(u1_h);
      report "half=" & img(q_half) & " flip=" & img(q_flip);
    end;
  begin
    wait for 3 ns;
    show;
    x <= x"08";
    y <= x"0D";
    xa <= "01001000";
    wait for 3 ns;
    show;
    x <= x"03";
    y <= x"05";
    wait for 3 ns;
    show;
    x <= x"FF";
    y <= x"01";
    wait for 3 ns;
    show;
    wait;
  end process;
end;
