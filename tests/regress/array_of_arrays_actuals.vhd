-- Aggregates of an unconstrained array of arrays (elements given by string
-- and bit-string literals) as actuals of calls: in the initial values of
-- package, architecture and process constants and in statements. The
-- callee sees the aggregate's own bounds.
package aoa_pkg is
  type row3 is array (0 to 2) of integer;
  type mat is array (natural range <>) of row3;
  type smat is array (natural range <>) of string(1 to 2);
  type bmat is array (natural range <>) of bit_vector(1 to 2);
  function total(m : mat) return integer;
  function cat(m : smat) return string;
  function ones(m : bmat) return integer;
  constant p_total : integer;
  constant p_text : string;
end;
package body aoa_pkg is
  function total(m : mat) return integer is
    variable s : integer := 0;
  begin
    for i in m'range loop
      for j in row3'range loop s := s + m(i)(j); end loop;
    end loop;
    return s;
  end;
  function cat(m : smat) return string is
  begin
    if m'length = 1 then return m(m'left); end if;
    return m(m'left) & cat(m(m'left + 1 to m'right));
  end;
  function ones(m : bmat) return integer is
    variable n : integer := 0;
  begin
    for i in m'range loop
      for j in 1 to 2 loop
        if m(i)(j) = '1' then n := n + 1; end if;
      end loop;
    end loop;
    return n * 10 + m'length;
  end;
  constant p_total : integer := total(((1, 2, 3), (4, 5, 6), (7, 8, 9)));
  constant p_text : string := cat(("ab", "cd", "ef"));
end;
use work.aoa_pkg.all;
entity array_of_arrays_actuals is end;
architecture a of array_of_arrays_actuals is
  constant a_text : string := cat(("xy", "zw"));
  constant a_single : string := cat((0 => "qq"));
  constant a_ones : integer := ones(("01", "11", "00"));
begin
  process
    constant v_text : string(1 to 4) := cat((5 => "mn", 6 => "op"));
  begin
    report integer'image(p_total) & " " & p_text & " " & a_text & " " & a_single & " " & integer'image(a_ones);
    report v_text & " " & cat(("gh", "ij")) & " " & integer'image(ones(("11", "10")));
    wait;
  end process;
end;
