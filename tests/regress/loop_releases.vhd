-- Loops whose iterations make temporaries on some iterations only, or in
-- nested loops, functions and across a wait: each iteration gives back what
-- the one before made, and nothing a later statement reads.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

package loop_release_util is
  function rotate(s : string) return string;
  function byte_sum(v : unsigned) return unsigned;
end loop_release_util;

package body loop_release_util is
  -- An unconstrained result: made in the arena on every call.
  function rotate(s : string) return string is
  begin
    return s(s'left + 1 to s'right) & s(s'left);
  end rotate;

  -- A loop inside a function called from a loop; the variable's size comes
  -- from the argument.
  function byte_sum(v : unsigned) return unsigned is
    variable w : unsigned(v'length - 1 downto 0) := v;
    variable r : unsigned(v'length - 1 downto 0) := (others => '0');
  begin
    for k in 0 to integer(v'length / 8 - 1) loop
      r := r + resize(w(8 * k + 7 downto 8 * k), v'length);
    end loop;
    return r;
  end byte_sum;
end loop_release_util;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.loop_release_util.all;

-- One iteration in seven makes a temporary.
entity loop_release_sometimes is
end loop_release_sometimes;

architecture a of loop_release_sometimes is
begin
  process
    variable text : string(1 to 100);
    variable turns : natural := 0;
  begin
    wait for 1 ns;
    for k in text'range loop
      text(k) := character'val(32 + k mod 90);
    end loop;
    for i in 1 to 10000 loop
      if i mod 7 = 0 then
        text := rotate(text);
        turns := turns + 1;
      end if;
    end loop;
    report "turns = " & integer'image(turns) & ", text = " & text(1 to 12);
    wait;
  end process;
end a;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.loop_release_util.all;

entity loop_releases is
end loop_releases;

architecture a of loop_releases is
  function low(v : unsigned) return integer is
  begin
    return to_integer(v(v'right + 30 downto v'right));
  end low;
begin
  process
    variable a : unsigned(127 downto 0) := (others => '0');
    variable b : unsigned(127 downto 0) := shift_left(resize(to_unsigned(16#1234567#, 32), 128), 70)
                                           + to_unsigned(987654321, 128);
    variable m : unsigned(63 downto 0) := to_unsigned(5, 64);
    variable s : string(1 to 12) := "abcdefghijkl";
    variable line_text : string(1 to 24) := (others => '.');
    variable total : integer := 0;
  begin
    -- 128-bit additions, some iterations only.
    for i in 1 to 3000 loop
      a := a + b;
      if i mod 4 = 0 then
        b := b + to_unsigned(i, 128);
      end if;
      if a(127) = '1' then
        a := a - b - b;
      end if;
    end loop;
    report "adds: " & integer'image(low(a)) & " " & integer'image(low(a(126 downto 96))) & " " & integer'image(low(b(100 downto 70)));

    -- Concatenation in loops: rotations and a growing line.
    for i in 1 to 503 loop
      s := s(2 to 12) & s(1);
      if i mod 5 = 0 then
        s := rotate(s);
      end if;
      total := total + character'pos(s(1));
    end loop;
    for i in 1 to 24 loop
      line_text := line_text(2 to 24) & s(1 + i mod 12);
    end loop;
    report "concat: " & s & " " & line_text & " " & integer'image(total);

    -- Nested loops: the outer iteration makes temporaries before and after
    -- the inner loop, whose iterations make them on every other turn.
    for i in 1 to 40 loop
      m := m + to_unsigned(i, 64);
      for j in 1 to 30 loop
        if j mod 2 = 0 then
          m := m + shift_right(m, 3);
        else
          m := m xor to_unsigned(j, 64);
        end if;
      end loop;
      m := m + byte_sum(m);
      s := rotate(s);
    end loop;
    report "nested: " & integer'image(low(m)) & " " & integer'image(low(m(62 downto 32))) & " " & s;

    -- A wait inside a loop with temporaries: the arena is emptied while the
    -- process waits.
    for i in 1 to 6 loop
      a := a + to_unsigned(i, 128);
      s := rotate(s);
      wait for 1 ns;
      a := a + shift_left(a, 1);
      if i mod 2 = 0 then
        s := rotate(s);
      end if;
      report "waited " & integer'image(i) & ": " & integer'image(low(a)) & " " & s;
    end loop;
    wait;
  end process;
end a;
