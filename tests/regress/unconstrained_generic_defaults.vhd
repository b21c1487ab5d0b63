-- Generics of unconstrained array types whose defaults are computed by a
-- function call, left open (also by an explicit open), or given a value.
package ud_pkg is
  function make(n : integer) return string;
end package;
package body ud_pkg is
  function make(n : integer) return string is
    variable s : string(1 to n);
  begin
    for i in 1 to n loop
      s(i) := character'val(character'pos('a') + i - 1);
    end loop;
    return s;
  end function;
end package body;

use work.ud_pkg.all;
entity ud_sub is
  generic (name : string := make(3); bits : bit_vector := "10" & "1"; k : integer := 2);
end entity;
architecture a of ud_sub is
begin
  process is
  begin
    wait for k * 1 ns;
    report "name " & name & " length " & integer'image(name'length) & " bits'length " & integer'image(bits'length);
    wait;
  end process;
end architecture;

use work.ud_pkg.all;
entity unconstrained_generic_defaults is
end entity;
architecture a of unconstrained_generic_defaults is
begin
  u1 : entity work.ud_sub;
  u2 : entity work.ud_sub generic map (k => 3, name => "xy");
  u3 : entity work.ud_sub generic map (name => open, bits => "0000", k => 4);
  u4 : entity work.ud_sub generic map (name => make(5) & "!", k => 5);
end architecture;
