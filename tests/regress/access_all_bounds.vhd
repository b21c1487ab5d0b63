-- An array assigned to the object an access value designates (p.all := x)
-- is converted to that object's subtype: the object keeps the bounds its
-- allocator gave it, whatever the bounds of the value (a variable, a string
-- literal, a concatenation of its own parts, a two-dimensional array, from
-- a procedure of a package). A value of another length stops the run.
package access_all_types is
  type matrix is array (natural range <>, natural range <>) of integer;
  type matrix_ptr is access matrix;
  type bv_ptr is access bit_vector;
  procedure set(p : inout bv_ptr; v : bit_vector);
end access_all_types;

package body access_all_types is
  procedure set(p : inout bv_ptr; v : bit_vector) is
  begin
    p.all := v;
  end set;
end access_all_types;

library ieee;
use ieee.std_logic_1164.all;
use work.access_all_types.all;
entity access_all_bounds is
end access_all_bounds;

architecture a of access_all_bounds is
  type slv_ptr is access std_logic_vector;
  type str_ptr is access string;
  procedure fill(variable x : inout std_logic_vector; s : std_logic_vector) is
  begin
    x := s;
  end fill;
begin
  process
    variable vp : slv_ptr;
    variable sp : str_ptr;
    variable bp : bv_ptr;
    variable mp : matrix_ptr;
    variable s : std_logic_vector(0 to 3) := "0001";
    variable m : matrix(0 to 1, 5 to 6) := ((1, 2), (3, 4));
  begin
    vp := new std_logic_vector(3 downto 0);
    vp.all := s;
    report "slv " & integer'image(vp'left) & " " & integer'image(vp'right) & " " & std_logic'image(vp(0));
    fill(vp.all, "1000");
    report "slv through a parameter " & integer'image(vp'left) & " " & std_logic'image(vp(3));
    vp.all(1 downto 0) := s(0 to 1);
    report "slv slice " & std_logic'image(vp(1));
    sp := new string(5 to 7);
    sp.all := "abc";
    report "string " & integer'image(sp'left) & " " & sp.all & " " & character'image(sp(5));
    mp := new matrix(1 to 2, 1 downto 0);
    mp.all := m;
    report "matrix " & integer'image(mp'left(1)) & " " & integer'image(mp'left(2)) & " " &
      integer'image(mp(1, 1)) & " " & integer'image(mp(2, 0));
    bp := new bit_vector(7 downto 4);
    set(bp, "0001");
    report "package procedure " & integer'image(bp'left) & " " & bit'image(bp(4));
    bp.all := bp.all(5 downto 4) & bp.all(7 downto 6);
    report "own parts " & integer'image(bp'left) & " " & bit'image(bp(6));
    bp.all := "10";
    report "not reached";
    wait;
  end process;
end a;
