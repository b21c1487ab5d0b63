-- Functions that return a local array of run-time bounds, whose elements
-- the result takes over: two calls in one expression, a result changed by
-- its caller, a recursive function, a return inside a loop, and a nested
-- function that returns a local of the function around it, which goes on
-- changing that local after the call. Functions that return another call's
-- result, which they hand on as it is: of a function of the design, and of
-- std_logic_1164's "and" and conversion, which are no such calls.
library ieee; use ieee.std_logic_1164.all; use ieee.numeric_std.all;
entity returned_locals is end;
architecture a of returned_locals is
  function filled(n : natural; b : bit) return bit_vector is
    variable r : bit_vector(n - 1 downto 0);
  begin
    for i in r'range loop
      r(i) := b;
    end loop;
    return r;
  end;
  function ramp(n : natural) return bit_vector is
    variable r : bit_vector(1 to n) := (others => '0');
  begin
    if n = 1 then
      r(1) := '1';
      return r;
    end if;
    r(1 to n - 1) := ramp(n - 1);
    r(n) := not r(n - 1);
    return r;
  end;
  function first_set(v : unsigned) return unsigned is
    variable r : unsigned(v'length - 1 downto 0) := (others => '0');
  begin
    for i in v'range loop
      r := r + 1;
      if v(i) = '1' then
        return r;
      end if;
    end loop;
    return r;
  end;
  function twice(n : natural) return string is
    variable s : string(1 to n) := (others => 'a');
    function snapshot return string is
    begin
      return s;
    end;
    variable before : string(1 to n);
  begin
    before := snapshot;
    s(1) := 'z';
    return before & "/" & snapshot;
  end;
  function wrapped(n : natural) return bit_vector is
  begin
    return filled(n, '1');
  end;
  function both(a, b : std_logic_vector) return std_logic_vector is
  begin
    return "and"(a, b);
  end;
  function bits(v : std_logic_vector) return bit_vector is
  begin
    return to_bitvector(v);
  end;
  function img(v : bit_vector) return string is
    variable s : string(1 to v'length);
    variable k : natural := 1;
  begin
    for i in v'range loop
      if v(i) = '1' then s(k) := '1'; else s(k) := '0'; end if;
      k := k + 1;
    end loop;
    return s;
  end;
begin
  process
    variable v : bit_vector(5 downto 0);
  begin
    report "pair " & img(filled(3, '1') & filled(2, '0'));
    v := filled(6, '0');
    v(2) := '1';
    report "changed " & img(v) & " fresh " & img(filled(6, '0'));
    report "ramp " & img(ramp(5));
    report "first_set " & integer'image(to_integer(first_set("00100000"))) & " "
      & integer'image(to_integer(first_set("00000000")));
    report "twice " & twice(3);
    v := wrapped(6);
    v(0) := '0';
    report "wrapped " & img(v) & " " & img(wrapped(2) & wrapped(1));
    report "both " & img(bits(both("1100", "1010"))) & " " & img(bits(both("01", "11")));
    wait;
  end process;
end;
