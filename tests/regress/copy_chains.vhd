-- Copies between values whose source dies at the copy (swaps, rotations,
-- chains of variables, copies at a loop's top and across branches), sums,
-- differences and logic operations with constant operands at the integer
-- extremes, and waits and calls whose addresses are pushed as they are.
package copy_chains_pkg is
  function rotate3(a, b, c : integer; n : natural) return integer;
  procedure swap(variable x, y : inout integer);
end package;

package body copy_chains_pkg is
  function rotate3(a, b, c : integer; n : natural) return integer is
    variable x : integer := a;
    variable y : integer := b;
    variable z : integer := c;
    variable t : integer;
  begin
    for i in 1 to n loop
      t := x;
      x := y;
      y := z;
      z := t;
    end loop;
    return x * 100 + y * 10 + z;
  end function;

  procedure swap(variable x, y : inout integer) is
    variable t : integer;
  begin
    t := x;
    x := y;
    y := t;
  end procedure;
end package body;

use work.copy_chains_pkg.all;

entity copy_chains is
end entity;

architecture a of copy_chains is
  signal s : bit_vector(7 downto 0) := x"A5";
  signal n : integer := 0;
  signal c : character := 'a';
begin
  check : process
    variable a, b, d, e : integer;
    variable m : integer := integer'high;
    variable k : integer;
  begin
    a := 3;
    b := 7;
    swap(a, b);
    report "swap " & integer'image(a) & " " & integer'image(b);
    for i in 0 to 4 loop
      report "rotate " & integer'image(i) & " " & integer'image(rotate3(1, 2, 3, i));
    end loop;
    -- A chain of copies, each source dead after its copy.
    d := a + 1;
    e := d;
    k := e;
    a := k;
    report "chain " & integer'image(a) & " " & integer'image(k);
    -- The copy's source lives on after it.
    e := b;
    b := b + 5;
    report "kept " & integer'image(e) & " " & integer'image(b);
    -- Constants as second operands at the extremes.
    k := m - 2147483647;
    report "m-max " & integer'image(k);
    k := (m - 1) + 1;
    report "m-1+1 " & integer'image(k);
    k := integer'low + 2147483647;
    report "low+max " & integer'image(k);
    k := -5 - (-7);
    report "-5-(-7) " & integer'image(k);
    -- Copies at the top of a loop and across branches.
    a := 1;
    b := 2;
    for i in 1 to 6 loop
      d := a;
      if i mod 2 = 0 then
        a := b;
        b := d + b;
      else
        a := d + 1;
      end if;
      report "loop " & integer'image(i) & " " & integer'image(a) & " " & integer'image(b);
    end loop;
    wait for 1 ns;
    s <= s xor x"FF";
    n <= n + 1;
    c <= character'succ(c);
    wait for 1 ns;
    report "s " & integer'image(bit'pos(s(7))) & integer'image(bit'pos(s(0))) & " n " & integer'image(n) & " c " & character'image(c);
    wait;
  end process;

  -- Processes whose every wait pushes its resume address.
  counter : process (s)
    variable seen : integer := 0;
  begin
    seen := seen + 1;
    if seen > 1 then
      report "s changed " & integer'image(seen);
    end if;
  end process;
end architecture;
