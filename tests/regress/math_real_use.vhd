-- A design that uses IEEE math_real: the package body's own constants
-- (one of an unconstrained type given by a function) are set up before the
-- design runs. Constants of unconstrained array types initialised by calls
-- take the bounds of the value.
library ieee; use ieee.math_real.all;
entity math_real_use is end;
architecture a of math_real_use is
  type real_vector is array (natural range <>) of real;
  function halves(n : natural) return real_vector is
    variable v : real_vector(2 to n + 2);
    variable h : real := 1.0;
  begin
    for i in v'range loop v(i) := h; h := h / 2.0; end loop;
    return v;
  end;
  function word(n : natural) return string is
    variable s : string(n downto 1);
  begin
    for i in s'range loop s(i) := character'val(character'pos('a') + i - 1); end loop;
    return s;
  end;
  function lengths(n : natural) return integer is
    constant w : string := word(n);
    constant v : string := word(n + 1);
  begin
    return w'length * 10 + v'length;
  end;
  constant series : real_vector := halves(3);
begin
  process
    constant w : string := word(4);
  begin
    report "pi*1000 = " & integer'image(integer(math_pi * 1000.0));
    report "sqrt(16) = " & integer'image(integer(sqrt(16.0)));
    report "sin(pi/2)*100 = " & integer'image(integer(sin(math_pi_over_2) * 100.0));
    report "series: " & integer'image(series'left) & " to " & integer'image(series'right)
           & ", last*8 = " & integer'image(integer(series(series'right) * 8.0));
    report "w = " & w & " left " & integer'image(w'left) & " ascending " & boolean'image(w'ascending);
    report "lengths " & integer'image(lengths(1) + lengths(2) + lengths(3));
    wait;
  end process;
end;
