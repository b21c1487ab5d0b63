-- Functions returning records and arrays whose fields and elements are
-- vector sums and differences, read whole, through slices of a field, and
-- through aliases of a field and of its slices: straight from the call,
-- from a variable and from a signal.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
entity record_sum_fields is end;
architecture a of record_sum_fields is
  type sums is record
    n     : integer;
    total : std_logic_vector(7 downto 0);
    diff  : std_logic_vector(0 to 7);
    top   : bit_vector(3 downto 0);
  end record;
  type sum_array is array (0 to 2) of std_logic_vector(7 downto 0);
  function image(v : std_logic_vector) return string is
    variable r : string(1 to v'length);
    variable k : positive := 1;
  begin
    for i in v'range loop
      r(k) := std_logic'image(v(i))(2);
      k := k + 1;
    end loop;
    return r;
  end;
  function image(v : bit_vector) return string is
  begin
    return image(to_stdlogicvector(v));
  end;
  function add(x, y : std_logic_vector(7 downto 0); n : integer) return sums is
    variable r : sums;
  begin
    r.n := n;
    r.total := std_logic_vector(unsigned(x) + unsigned(y));
    r.diff := std_logic_vector(unsigned(x) - unsigned(y));
    r.top := to_bitvector(r.total(7 downto 4));
    return r;
  end;
  function sum_of(x, y : std_logic_vector(7 downto 0)) return sums is
  begin
    return (n => 0, total => std_logic_vector(unsigned(x) + unsigned(y)),
            diff => std_logic_vector(signed(y) - signed(x)),
            top => to_bitvector(std_logic_vector(unsigned(x(3 downto 0)) + unsigned(y(3 downto 0)))));
  end;
  function table(x, y : std_logic_vector(7 downto 0)) return sum_array is
  begin
    return (std_logic_vector(unsigned(x) + unsigned(y)), std_logic_vector(unsigned(x) - unsigned(y)),
            x(3 downto 0) & std_logic_vector(unsigned(y(7 downto 4)) + 1));
  end;
  signal s : sums;
  signal t : sum_array;
  alias s_total : std_logic_vector(7 downto 0) is s.total;
  alias s_low : std_logic_vector(3 downto 0) is s.total(3 downto 0);
  alias s_mid : std_logic_vector(2 to 5) is s.diff(2 to 5);
  alias t_part : std_logic_vector(5 downto 2) is t(1)(5 downto 2);
begin
  process
    variable v : sums;
    variable m : sum_array;
    alias v_total : std_logic_vector(7 downto 0) is v.total;
    alias v_high : std_logic_vector(3 downto 0) is v.total(7 downto 4);
    alias v_slice : std_logic_vector(1 to 4) is v_total(4 downto 1);
    alias v_diff : std_logic_vector(0 to 7) is v.diff;
    alias m_part : std_logic_vector(3 downto 0) is m(2)(6 downto 3);
    variable a : std_logic_vector(7 downto 0) := "00111010";
    variable b : std_logic_vector(7 downto 0) := "01010111";
  begin
    for round in 1 to 2 loop
      report "call " & image(add(a, b, round).total) & " " & image(add(a, b, round).total(6 downto 2))
             & " " & image(add(a, b, round).diff(1 to 4)) & " " & image(add(a, b, round).top)
             & integer'image(add(a, b, round).n);
      report "aggregate " & image(sum_of(a, b).total(3 downto 0)) & " " & image(sum_of(a, b).diff)
             & " " & image(sum_of(a, b).top);
      report "array " & image(table(a, b)(0)(7 downto 3)) & " " & image(table(a, b)(1)) & " "
             & image(table(a, b)(2)(5 downto 0));
      v := add(a, b, round);
      report "variable " & image(v_total) & " " & image(v_high) & " " & image(v_slice) & " "
             & image(v_slice(2 to 3)) & " " & image(v_diff(3 to 6)) & " " & image(v.top(2 downto 1));
      m := table(b, a);
      report "array variable " & image(m(0)) & " " & image(m(1)(4 downto 1)) & " " & image(m_part)
             & " " & image(m_part(2 downto 1));
      s <= sum_of(a, b);
      t <= table(a, b);
      wait for 1 ns;
      report "signal " & image(s_total) & " " & image(s_low) & " " & image(s_low(2 downto 0)) & " "
             & image(s_mid) & " " & image(s.top(3 downto 2)) & " " & image(t_part) & " " & image(t(2)(7 downto 4));
      a := std_logic_vector(unsigned(a) + 201);
      b := std_logic_vector(unsigned(b) - 99);
    end loop;
    wait;
  end process;
end;
