-- Functions with unconstrained array results whose return statements give
-- values of different lengths: each call's result has the bounds of the
-- value its own return statement gave.
package result_lengths_pkg is
  function word(n : integer) return string;
  function bits(n : integer) return bit_vector;
end package;

package body result_lengths_pkg is
  function word(n : integer) return string is
  begin
    case n is
      when 0 => return "nil";
      when 1 => return "single";
      when others => return "many";
    end case;
  end;

  function bits(n : integer) return bit_vector is
  begin
    if n = 0 then
      return "1";
    elsif n = 1 then
      return bit_vector'("11") & "00";
    elsif n = 2 then
      return ('1', '0', '1', '0', '1');
    else
      return x"A5";
    end if;
  end;
end package body;

use work.result_lengths_pkg.all;

entity function_result_lengths is
end entity;

architecture behaviour of function_result_lengths is
  function name(n : integer) return string is
  begin
    if n = 0 then
      return "zero";
    else
      return "positive";
    end if;
  end;

  function pick(n : integer; s : string) return string is
  begin
    if n = 0 then
      return "lit";
    elsif n = 1 then
      return s;
    else
      return s & "-" & s;
    end if;
  end;

  function show(s : string) return string is
  begin
    return s & ":" & integer'image(s'length) & " " & integer'image(s'left) & " to " & integer'image(s'right);
  end;

  function to_text(b : bit_vector) return string is
    variable r : string(1 to b'length);
    variable k : integer := 1;
  begin
    for i in b'range loop
      if b(i) = '1' then r(k) := '1'; else r(k) := '0'; end if;
      k := k + 1;
    end loop;
    return r & " [" & integer'image(b'left) & "," & integer'image(b'right) & "]";
  end;
begin
  process
    variable v4 : string(1 to 4);
    variable v8 : string(1 to 8);
    variable b5 : bit_vector(4 downto 0);
  begin
    report name(0);
    report name(1);
    report name(0) & "|" & name(1);
    v4 := name(0);
    v8 := name(1);
    report v4 & " " & v8;
    for i in 0 to 3 loop
      report show(word(i));
    end loop;
    for i in 0 to 2 loop
      report show(pick(i, "ab"));
    end loop;
    for i in 0 to 3 loop
      report show(to_text(bits(i)));
    end loop;
    b5 := bits(2);
    report to_text(b5);
    wait;
  end process;
end architecture;
