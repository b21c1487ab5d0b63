-- Declarations of the subprograms of a package body named like the body's
-- own declarations and like those of the calling architecture and
-- process: each subprogram reads its own (static constants, constants
-- computed at run time, variables, nested subprograms).
package body_local_names_pkg is
  constant k : integer := 1;
  function f return integer;
  function g(x : integer) return integer;
  procedure p(variable r : out integer);
end;

package body body_local_names_pkg is
  constant c : integer := 2;
  constant w : bit_vector(0 to 3) := "1100";
  shared variable v : integer := 50;

  function f return integer is
    constant c : integer := 3;
  begin
    return c;
  end;

  function g(x : integer) return integer is
    constant c : integer := x * 10;
    constant w : bit_vector(0 to 1) := "01";
    constant k : integer := 7;
    function inner return integer is
      constant c : integer := 100;
    begin
      return c;
    end;
  begin
    return c + w'length + k + bit'pos(w(1)) + inner;
  end;

  procedure p(variable r : out integer) is
    variable v : integer := 5;
    constant c : integer := 6;
  begin
    v := v + c;
    r := v;
  end;

  impure function h return integer is
  begin
    return c + v;
  end;
end;

use work.body_local_names_pkg.all;

entity body_local_names is
end;

architecture a of body_local_names is
  constant c : integer := 4;
  constant w : bit_vector(0 to 5) := "111111";
begin
  process
    constant c : integer := 5;
    variable r : integer;
  begin
    p(r);
    report "f " & integer'image(f) & " g " & integer'image(g(2)) & " p " & integer'image(r) &
      " c " & integer'image(c) & " k " & integer'image(k) & " w " & integer'image(w'length);
    wait;
  end process;
end;
