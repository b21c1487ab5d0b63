-- Port formals associated part by part: through a type conversion of a
-- slice, by the indexes of a two-dimensional port, and three levels deep
-- into an array of arrays. Each top entity is one case.
package formal_part_types is
  type mat is array (1 to 2, 1 to 2) of bit;
  type inner is array (0 to 1) of bit;
  type middle is array (0 to 1) of inner;
  type outer is array (1 to 2) of middle;
  type rec is record m : middle; b : bit; end record;
end package;

entity slice_source is
  port (res : out bit_vector(3 downto 0));
end entity;
architecture a of slice_source is
begin
  res <= "1001", "0110" after 2 ns;
end architecture;

-- A type conversion around each slice of an out port.
entity converted_slices is
end entity;
architecture a of converted_slices is
  type word is array (natural range <>) of bit;
  signal lo, hi, low : word(1 downto 0);
  signal whole : word(3 downto 0);
  signal part : bit_vector(1 downto 0);
begin
  u : entity work.slice_source port map (word(res(1 downto 0)) => lo, word(res(3 downto 2)) => hi);
  v : entity work.slice_source port map (word(res(3 downto 2)) => whole(3 downto 2),
                                         word(res(1 downto 0)) => whole(1 downto 0));
  w : entity work.slice_source port map (res(3 downto 2) => part, word(res(1 downto 0)) => low);
  process begin
    wait for 1 ns;
    report "hi=" & bit'image(hi(1)) & bit'image(hi(0)) & " lo=" & bit'image(lo(1)) & bit'image(lo(0));
    report "whole=" & bit'image(whole(3)) & bit'image(whole(2)) & bit'image(whole(1)) & bit'image(whole(0));
    wait for 2 ns;
    report "hi=" & bit'image(hi(1)) & bit'image(hi(0)) & " whole=" & bit'image(whole(3)) & bit'image(whole(0)) &
           " part=" & bit'image(part(1)) & bit'image(part(0)) & " low=" & bit'image(low(1)) & bit'image(low(0));
    wait;
  end process;
end architecture;

use work.formal_part_types.all;
entity mat_pass is
  port (i : in mat; o : out mat);
end entity;
architecture a of mat_pass is
begin
  o <= i;
  process (i) begin
    report "i=" & bit'image(i(1, 1)) & bit'image(i(1, 2)) & bit'image(i(2, 1)) & bit'image(i(2, 2));
  end process;
end architecture;

-- The elements of two-dimensional ports, in and out.
use work.formal_part_types.all;
entity two_dimensional_ports is
end entity;
architecture a of two_dimensional_ports is
  signal x : bit := '1';
  signal z : bit := '0';
  signal r1, r2, r3, r4 : bit;
begin
  u : entity work.mat_pass port map (i(1, 1) => x, i(1, 2) => z, i(2, 1) => z, i(2, 2) => x,
                                     o(1, 1) => r1, o(2, 2) => r2, o(1, 2) => r3, o(2, 1) => r4);
  process begin
    wait for 1 ns;
    report "r=" & bit'image(r1) & bit'image(r2) & bit'image(r3) & bit'image(r4);
    x <= '0';
    z <= '1';
    wait for 1 ns;
    report "r=" & bit'image(r1) & bit'image(r2) & bit'image(r3) & bit'image(r4);
    wait;
  end process;
end architecture;

use work.formal_part_types.all;
entity nested_source is
  port (q : out outer; r : out rec);
end entity;
architecture a of nested_source is
begin
  q <= (("10", "01"), ("11", "00")) after 1 ns;
  r <= (("01", "11"), '1') after 1 ns;
end architecture;

-- Formals three levels deep into an array of arrays of arrays and into
-- the arrays of a record's element, beside parts of other depths; the
-- same parts of a variable parameter of a procedure.
use work.formal_part_types.all;
entity three_deep_formals is
end entity;
architecture a of three_deep_formals is
  signal s : bit_vector(0 to 7);
  signal m : middle;
  signal i2, i3 : inner;
  signal rr : bit_vector(0 to 3);
  signal b : bit;
  procedure fill(variable r : out rec) is
  begin
    r := (("10", "00"), '1');
  end procedure;
begin
  u : entity work.nested_source port map (
    q(1)(0)(0) => s(0), q(1)(0)(1) => s(1), q(1)(1)(0) => s(2), q(1)(1)(1) => s(3),
    q(2)(0)(1) => s(5), q(2)(0)(0) => s(4), q(2)(1)(0) => s(6), q(2)(1)(1) => s(7),
    r.m(1)(1) => rr(3), r.m(0)(0) => rr(0), r.m(1)(0) => rr(2), r.b => b, r.m(0)(1) => rr(1));
  v : entity work.nested_source port map (q(1) => m, q(2)(0) => i2, q(2)(1)(1) => i3(1), q(2)(1)(0) => i3(0),
                                          r => open);
  process
    variable vm : inner;
    variable v0, v1, vb : bit;
  begin
    fill(r.m(0)(0) => v0, r.m(0)(1) => v1, r.m(1) => vm, r.b => vb);
    report "variables " & bit'image(v0) & bit'image(v1) & bit'image(vm(0)) & bit'image(vm(1)) & bit'image(vb);
    wait for 2 ns;
    for k in s'range loop
      report "s(" & integer'image(k) & ")=" & bit'image(s(k));
    end loop;
    report "m=" & bit'image(m(0)(0)) & bit'image(m(0)(1)) & bit'image(m(1)(0)) & bit'image(m(1)(1)) &
           " i2=" & bit'image(i2(0)) & bit'image(i2(1)) & " i3=" & bit'image(i3(0)) & bit'image(i3(1));
    report "rr=" & bit'image(rr(0)) & bit'image(rr(1)) & bit'image(rr(2)) & bit'image(rr(3)) & " b=" & bit'image(b);
    wait;
  end process;
end architecture;
