-- Equality of records of many fields of every kind: each field alone
-- differing makes the records unequal, in a function of a package and in
-- a process, on variables and on signals; and long conjunctions of
-- compares of integers, characters and enumerations.
package record_equality_pkg is
  type rec is record
    b : boolean; c : bit; ch : character; s : severity_level; i : integer;
    r : real; t : time; n : natural; p : positive; str : string(1 to 7); bv : bit_vector(0 to 3);
  end record;
  type rec_array is array (integer range <>) of rec;
  constant good : rec := (true, '1', 's', note, 3, 3.0, 3 ns, 1, 1, "sssssss", "0000");
  function count_equal(inp : rec_array) return integer;
end package;

package body record_equality_pkg is
  function count_equal(inp : rec_array) return integer is
    variable k : integer := 0;
  begin
    for i in inp'range loop
      if inp(i) = (true, '1', 's', note, 3, 3.0, 3 ns, 1, 1, "sssssss", "0000") then
        k := k + 1;
      end if;
    end loop;
    return k;
  end function;
end package body;

use work.record_equality_pkg.all;

entity record_equality is
end entity;

architecture a of record_equality is
  signal sig : rec := good;
begin
  process
    variable arr : rec_array(0 to 11) := (others => good);
    variable x : rec;
    variable i1, i2 : integer := 7;
    variable c1, c2 : character := 'q';
    variable s1, s2 : severity_level := warning;
  begin
    arr(1).b := false; arr(2).c := '0'; arr(3).ch := 't'; arr(4).s := error; arr(5).i := 4;
    arr(6).r := 3.5; arr(7).t := 4 ns; arr(8).n := 2; arr(9).p := 2; arr(10).str := "sssssst";
    arr(11).bv := "0001";
    report "equal in the function: " & integer'image(count_equal(arr));
    for j in arr'range loop
      x := arr(j);
      report integer'image(j) & " " & boolean'image(x = good) & " " & boolean'image(x /= good);
    end loop;
    for j in 0 to 3 loop
      if j = 1 then i2 := 8; elsif j = 2 then c2 := 'r'; elsif j = 3 then s2 := failure; end if;
      report "conjunction " & integer'image(j) & " " &
        boolean'image(i1 = 7 and c1 = 'q' and s1 = warning and i1 = i2 and c1 = c2 and s1 = s2) & " " &
        boolean'image(i1 /= i2 or c1 /= c2 or s1 /= s2) & " " &
        boolean'image((i1 = i2) xor (c1 = c2) xor (s1 = s2));
      i2 := i1; c2 := c1; s2 := s1;
    end loop;
    sig.ch <= 'u';
    wait for 1 ns;
    report "signal " & boolean'image(sig = good);
    sig <= good;
    wait for 1 ns;
    report "signal " & boolean'image(sig = good);
    wait;
  end process;
end architecture;
