-- Logical operators over chains of std_logic_1164 conversions, some of
-- which change no value: not of three nested conversions, the chain as the
-- right operand of xor and of and.
library ieee;
use ieee.std_logic_1164.all;
entity not_of_conversion_chain is
end entity;
architecture a of not_of_conversion_chain is
  function img(v : std_logic_vector) return string is
    variable r : string(1 to v'length);
  begin
    for i in v'range loop
      r(i - v'low + 1) := std_logic'image(v(i))(2);
    end loop;
    return r;
  end function;
begin
  process
    variable bv : bit_vector(0 to 3) := "0110";
    variable s : std_logic_vector(0 to 3) := "1Z0X";
    variable v : std_logic_vector(0 to 3);
  begin
    v := not to_stdlogicvector(to_stdulogicvector(to_stdlogicvector(bv)));
    report "not " & img(v);
    v := s xor to_stdlogicvector(to_stdulogicvector(to_stdlogicvector(bv)));
    report "xor " & img(v);
    v := to_stdlogicvector(to_stdulogicvector(s)) and to_stdlogicvector(to_stdulogicvector(to_stdlogicvector(bv)));
    report "and " & img(v);
    wait;
  end process;
end architecture;
