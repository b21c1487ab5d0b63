-- Bounds of an alias whose subtype is an unconstrained array: the alias has
-- the bounds of the name it stands for (variable, signal, constant, slice,
-- parameter of a subprogram, package constant).
package alias_unconstrained_bounds_pkg is
  constant pc : bit_vector(3 to 9) := "1010101";
  alias pa : bit_vector is pc;
end package;

use work.alias_unconstrained_bounds_pkg.all;
entity alias_unconstrained_bounds is
end entity;

architecture a of alias_unconstrained_bounds is
  signal s : bit_vector(0 to 4) := "11001";
  alias sa : bit_vector is s;
  constant c : string(2 to 6) := "hello";
  alias ca : string is c;

  function bounds(x : bit_vector) return string is
    alias xa : bit_vector is x;
  begin
    return integer'image(xa'left) & " " & integer'image(xa'right) & " " & integer'image(xa'length) & " " &
           boolean'image(xa'ascending);
  end function;
begin
  process
    variable v : bit_vector(7 downto 2) := "101010";
    alias va : bit_vector is v;
    alias vs : bit_vector is v(6 downto 3);
  begin
    report "variable " & integer'image(va'left) & " " & integer'image(va'right) & " " &
           integer'image(va'high) & " " & integer'image(va'low) & " " & integer'image(va'length);
    report "slice " & integer'image(vs'left) & " " & integer'image(vs'right) & " " & integer'image(vs'length);
    report "signal " & integer'image(sa'left) & " " & integer'image(sa'right) & " " & integer'image(sa'length) &
           " " & boolean'image(sa'ascending);
    report "constant " & integer'image(ca'left) & " " & integer'image(ca'high) & " " & integer'image(ca'length);
    report "package " & integer'image(pa'left) & " " & integer'image(pa'right) & " " & integer'image(pa'length);
    report "parameter " & bounds(v(5 downto 2));
    report "loop";
    for i in va'range loop
      report integer'image(i);
    end loop;
    wait;
  end process;
end architecture;
