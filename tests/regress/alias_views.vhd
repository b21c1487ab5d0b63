-- Aliases of subprograms that see their object through bounds of their
-- own, each use reading the bounds fixed at the alias's declaration: an
-- alias of a parameter read by a later local's initial value, of a local
-- of run-time bounds written through the alias, one read from a nested
-- function, one in each activation of a recursive function, one in a
-- procedure read again after a wait, and one of a signal parameter.
library ieee; use ieee.std_logic_1164.all; use ieee.numeric_std.all;
entity alias_views is end;
architecture a of alias_views is
  signal s : std_logic_vector(7 downto 4) := "1010";
  function reversed(v : std_logic_vector) return std_logic_vector is
    alias up : std_logic_vector(0 to v'length - 1) is v;
    variable first : std_logic := up(0);
    variable r : std_logic_vector(up'range);
  begin
    for i in up'range loop
      r(up'right - i) := up(i);
    end loop;
    r(0) := first;
    return r;
  end;
  function ones_at(n : natural) return string is
    variable wv : std_logic_vector(n - 1 downto 0) := (others => '0');
    alias w : std_logic_vector(1 to n) is wv;
    variable t : string(1 to n);
  begin
    w(1) := '1';
    w(n) := '1';
    for i in w'range loop
      t(i) := character'value(std_ulogic'image(wv(n - i)));
    end loop;
    return t;
  end;
  function outer(v : unsigned) return integer is
    alias d : unsigned(v'length downto 1) is v;
    function inner(k : integer) return integer is
    begin
      return to_integer(d(k downto k));
    end;
    variable total : integer := 0;
  begin
    for k in d'range loop
      total := total * 2 + inner(k);
    end loop;
    return total;
  end;
  function depth(v : std_logic_vector) return integer is
    alias x : std_logic_vector(v'length downto 1) is v;
  begin
    if x'length = 1 then
      return 1;
    end if;
    if x(x'left) = '1' then
      return depth(x(x'left - 1 downto 1)) + 10;
    end if;
    return depth(x(x'left - 1 downto 1)) + 1;
  end;
  procedure later(v : inout std_logic_vector; n : out integer) is
    alias y : std_logic_vector(1 to v'length) is v;
  begin
    y(1) := '0';
    wait for 1 ns;
    y(y'right) := '1';
    n := to_integer(unsigned(y));
  end;
  procedure show(signal q : in std_logic_vector) is
    alias z : std_logic_vector(1 to q'length) is q;
  begin
    report "signal alias " & std_ulogic'image(z(1)) & std_ulogic'image(z(z'right));
  end;
begin
  process
    variable v : std_logic_vector(3 downto 0) := "1100";
    variable n : integer;
    variable sum : unsigned(15 downto 0) := (others => '0');
  begin
    report "reversed " & integer'image(to_integer(unsigned(reversed("1101"))));
    report "ones_at " & ones_at(5);
    report "outer " & integer'image(outer("101101"));
    report "depth " & integer'image(depth("10110"));
    later(v, n);
    report "later " & integer'image(n);
    show(s);
    for i in 1 to 1000 loop
      sum := sum + to_unsigned(i, 16) + resize(sum(15 downto 8), 16);
    end loop;
    report "sum " & integer'image(to_integer(sum));
    wait;
  end process;
end;
