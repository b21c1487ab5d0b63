-- Ranges and bounds of an element of an array of arrays, named by an indexed
-- name, and of a function's result: loop ranges, index constraints, slices,
-- choices and generate ranges.
entity element_ranges is
end;

architecture a of element_ranges is
  type mat is array (0 to 3) of bit_vector(7 downto 0);
  type words is array (natural range <>) of string(2 to 4);
  type rec is record
    m : mat;
  end record;
  constant cm : mat := (x"01", x"03", x"07", x"0F");
  signal s : words(5 to 6) := ("abc", "xyz");

  function scaled(n : natural) return mat is
    variable r : mat;
  begin
    for i in r'range loop
      r(i) := cm(i) sll n;
    end loop;
    return r;
  end;

  function ones(n : positive) return bit_vector is
    variable r : bit_vector(n + 1 downto 2) := (others => '1');
  begin
    return r;
  end;
begin
  g : for j in cm(1)'reverse_range generate
    process
    begin
      if j = 0 or j = 7 then
        report "generate j " & integer'image(j);
      end if;
      wait;
    end process;
  end generate;

  process
    variable m : mat := cm;
    variable r : rec := (m => cm);
    variable n : integer := 0;
    variable b : bit_vector(m(2)'range) := (m(2)'range => '1');
    variable low : bit_vector(3 downto 0);
  begin
    for i in m'range loop
      for j in m(i)'range loop
        if m(i)(j) = '1' then
          n := n + 1;
        end if;
      end loop;
    end loop;
    report "ones " & integer'image(n);
    report "len " & integer'image(m(1)'length) & " left " & integer'image(m(2)'left)
      & " right " & integer'image(m(0)'right) & " high " & integer'image(m(3)'high)
      & " low " & integer'image(m(3)'low);
    for j in s(6)'reverse_range loop
      report "s(6)(" & integer'image(j) & ") = " & s(6)(j);
    end loop;
    report "b'left " & integer'image(b'left) & " b(0) " & bit'image(b(0));
    low := m(3)(m(3)'low + 3 downto m(3)'low);
    report "low " & bit'image(low(3)) & bit'image(low(0));
    n := 0;
    for j in r.m(3)'range loop
      if r.m(3)(j) = '1' then
        n := n + 1;
      end if;
    end loop;
    report "record ones " & integer'image(n);
    for j in m(1)'low to m(1)'low + 1 loop
      report "bound loop " & integer'image(j);
    end loop;
    for j in ones(2)'range loop
      report "result range " & integer'image(j);
    end loop;
    for j in ones(3)'reverse_range loop
      report "result reverse range " & integer'image(j);
    end loop;
    for j in scaled(1)(2)'reverse_range loop
      if scaled(1)(2)(j) = '1' then
        report "result element bit " & integer'image(j);
      end if;
    end loop;
    for j in scaled(0)(0)'length to scaled(0)(1)'length + 1 loop
      report "result element bounds " & integer'image(j);
    end loop;
    wait;
  end process;
end;
