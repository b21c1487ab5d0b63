-- Generics of an unconstrained array type given a value computed by a call,
-- or left open with such a default: their bounds set a variable's range,
-- a constant and a port's value.
package ugv_pkg is
  function make(n : integer) return string;
end package;
package body ugv_pkg is
  function make(n : integer) return string is
    variable s : string(1 to n);
  begin
    for i in 1 to n loop
      s(i) := character'val(character'pos('a') + i - 1);
    end loop;
    return s;
  end function;
end package body;

use work.ugv_pkg.all;
entity ugv_sub is
  generic (name : string := make(3); k : integer := 2);
  port (o : out integer);
end entity;
architecture a of ugv_sub is
  constant s : string := name;
begin
  o <= name'length;
  process is
    variable v : string(name'range);
  begin
    v := name;
    wait for k * 1 ns;
    report "name " & v & " s " & s & " left " & integer'image(name'left);
    wait;
  end process;
end architecture;

use work.ugv_pkg.all;
entity unconstrained_generic_values is
end entity;
architecture a of unconstrained_generic_values is
  signal l1, l2, l3 : integer;
begin
  u1 : entity work.ugv_sub port map (l1);
  u2 : entity work.ugv_sub generic map (name => make(5), k => 3) port map (l2);
  u3 : entity work.ugv_sub generic map (k => 4) port map (l3);
  process is
  begin
    wait for 5 ns;
    report "lengths " & integer'image(l1) & integer'image(l2) & integer'image(l3);
    wait;
  end process;
end architecture;
