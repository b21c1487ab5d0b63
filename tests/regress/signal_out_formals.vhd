-- Signal formals of mode out and inout: procedures assign them through the
-- descriptor the call passes (whole signals, elements, slices, records,
-- resolved signals through the calling process's driver), with and without
-- after clauses, and pass them on to further procedures; formals of an
-- unconstrained type see the bounds of their actuals.
library ieee;
use ieee.std_logic_1164.all;

entity signal_out_formals is
end signal_out_formals;

architecture a of signal_out_formals is
  type rec is record
    a : bit;
    b : integer;
  end record;
  signal b : bit := '0';
  signal n : integer := 0;
  signal v : bit_vector(7 downto 0) := x"00";
  signal r : rec := ('0', 0);
  signal s : std_logic := 'Z';
  signal w : std_logic_vector(3 downto 0) := "ZZZZ";

  procedure set_bit (signal x : out bit; value : bit) is
  begin
    x <= value;
  end set_bit;
  procedure count_up (signal x : inout integer) is
  begin
    x <= x + 1 after 2 ns;
  end count_up;
  procedure set_vector (signal x : out bit_vector; value : bit_vector) is
  begin
    x <= value;
  end set_vector;
  procedure set_rec (signal x : out rec) is
  begin
    x <= ('1', 42);
  end set_rec;
  procedure drive (signal x : out std_logic; value : std_logic) is
  begin
    x <= value;
  end drive;
  function left_bit (signal x : bit_vector) return string is
  begin
    return integer'image(x'length) & " " & bit'image(x(x'left));
  end left_bit;
  procedure pass_on (signal x : inout integer) is
  begin
    count_up(x);
  end pass_on;
begin
  process
  begin
    set_bit(b, '1');
    count_up(n);
    set_vector(v, x"A5");
    set_rec(r);
    drive(s, '1');
    wait for 1 ns;
    report "b " & bit'image(b) & ", n " & integer'image(n) & ", r " & bit'image(r.a) & integer'image(r.b);
    report "v(7) " & bit'image(v(7)) & ", v(0) " & bit'image(v(0)) & ", v(1) " & bit'image(v(1));
    report "s " & std_logic'image(s);
    report "v'length, v(v'left) " & left_bit(v) & ", of v(6 downto 0) " & left_bit(v(6 downto 0));
    wait for 2 ns;
    report "n after 2 ns " & integer'image(n);
    pass_on(n);
    set_bit(v(1), '1');
    set_vector(v(7 downto 4), x"3");
    drive(w(2), '0');
    wait for 3 ns;
    report "n passed on " & integer'image(n);
    report "v " & bit'image(v(7)) & bit'image(v(6)) & bit'image(v(5)) & bit'image(v(4)) & bit'image(v(3)) &
      bit'image(v(2)) & bit'image(v(1)) & bit'image(v(0));
    report "w " & std_logic'image(w(3)) & std_logic'image(w(2)) & std_logic'image(w(1)) & std_logic'image(w(0));
    wait;
  end process;
  -- A second driver of s: '1' against '0' resolves to 'X'.
  process
  begin
    wait for 4 ns;
    drive(s, '0');
    wait for 1 ns;
    report "s two drivers " & std_logic'image(s);
    wait;
  end process;
end a;
