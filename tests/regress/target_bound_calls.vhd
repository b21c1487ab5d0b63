-- Function calls in the bounds and indexes of assignment targets, of a
-- variable and of a signal; a parenthesised comparison of numeric_std
-- values as a positional element of a record aggregate.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity target_bound_calls is
end target_bound_calls;

architecture a of target_bound_calls is
  function f(x : integer) return integer is
  begin
    return x;
  end f;
  function value_of(b : bit_vector) return integer is
    variable n : integer := 0;
  begin
    for i in b'range loop
      n := 2 * n;
      if b(i) = '1' then n := n + 1; end if;
    end loop;
    return n;
  end value_of;
  type rec is record
    a : integer;
    b : boolean;
    c : integer;
  end record;
  type grid is array (0 to 2, 0 to 2) of integer;
  signal s : bit_vector(7 downto 0) := (others => '0');
begin
  process
    variable v : bit_vector(7 downto 0) := (others => '0');
    variable g : grid := (others => (others => 0));
    variable x, y : unsigned(3 downto 0) := "0001";
    variable r : rec;
  begin
    v(5 downto f(2)) := "1111";
    v(f(7)) := '1';
    g(f(1), f(2)) := 12;
    s(f(3) downto f(0)) <= "1010";
    y := "0011";
    r := (1, (x < y), 3);
    wait for 1 ns;
    report "v=" & integer'image(value_of(v)) & " s=" & integer'image(value_of(s)) & " g=" & integer'image(g(1, 2)) & " r.b=" & boolean'image(r.b);
    wait;
  end process;
end a;
