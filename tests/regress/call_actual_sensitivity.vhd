-- Concurrent statements and "wait until" conditions whose signals are read
-- only as parts of call actuals (a slice, an element, a record field, by
-- position and by name) wake on every change of those signals.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity call_actual_sensitivity is
end entity;

architecture a of call_actual_sensitivity is
  type pair_t is record
    lo : integer;
    hi : unsigned(3 downto 0);
  end record;
  function twice(x : integer) return integer is
  begin
    return 2 * x;
  end function;
  signal s : unsigned(7 downto 0) := "01110000";
  signal p : pair_t := (1, "0001");
  signal n_slice, n_named, n_field, n_fslice : integer;
  signal c_cond, c_elem : std_logic;
  signal w : integer := 0;
begin
  n_slice <= to_integer(s(7 downto 6));
  n_named <= to_integer(arg => s(5 downto 2));
  n_field <= twice(p.lo);
  n_fslice <= to_integer(p.hi(2 downto 1));
  c_cond <= '1' when to_integer(s(7 downto 6)) = 0 else '0';
  with to_integer(s(1 downto 0)) select
    c_elem <= '1' when 2, '0' when others;

  stimulus: process
  begin
    s <= "00001010" after 8 ns, "11011010" after 9 ns;
    p <= (5, "0110") after 10 ns;
    wait;
  end process;

  waiter: process
  begin
    wait until to_integer(s(7 downto 6)) = 3;
    report "wait until woke at " & time'image(now);
    wait;
  end process;

  monitor: process (n_slice, n_named, n_field, n_fslice, c_cond, c_elem)
  begin
    report "slice " & integer'image(n_slice) & " named " & integer'image(n_named) &
           " field " & integer'image(n_field) & " field slice " & integer'image(n_fslice) &
           " cond " & std_logic'image(c_cond) & " select " & std_logic'image(c_elem);
  end process;
end architecture;
