-- Constant parameters associated part by part (slices, elements, literal
-- and object actuals), and aggregates whose elements read constant
-- parameters or constants computed at run time: the values are taken
-- when the call runs, none folded as if known beforehand.
entity param_part_actuals is
end entity;

architecture a of param_part_actuals is
  function img(b : bit_vector) return string is
    variable s : string(1 to b'length);
    variable k : integer := 1;
  begin
    for i in b'range loop
      s(k) := character'val(bit'pos(b(i)) + 48);
      k := k + 1;
    end loop;
    return s;
  end;

  procedure x(constant a : bit_vector(3 downto 0)) is
  begin
    report "x " & img(a);
  end procedure;

  procedure y(constant b : bit_vector(1 downto 0)) is
  begin
    x(a(1 downto 0) => b, a(3 downto 2) => (others => '0'));
    x(a(1 downto 0) => b, a(3 downto 2) => "01");
    x(a(3 downto 2) => "01", a(1 downto 0) => b);
    x(a(1 downto 0) => "10", a(3 downto 2) => "01");
    x(a(1 downto 0) => b, a(3) => '1', a(2) => '0');
  end procedure;

  procedure z(constant b : bit_vector; constant e : bit; constant k : integer) is
    variable v : bit_vector(3 downto 0);
    constant c : bit := not e;
    constant d : integer := k * 2;
  begin
    v := e & c & "01";
    report "concatenation " & img(v);
    v := (3 => c, 2 => e, others => '1');
    report "named " & img(v);
    v := (3 downto 2 => e, others => '0');
    report "range " & img(v);
    v := (others => e);
    report "others " & img(v);
    v := (b(b'left), e, c, e);
    report "positional " & img(v);
    x((3 => e, others => c));
    report "numbers " & integer'image(k + 1) & " " & integer'image(d) & " " & integer'image(b'length);
  end procedure;
begin
  process is
    variable v : bit_vector(1 downto 0) := "10";
    variable q : bit := '1';
    constant qc : bit := q;
  begin
    y("11");
    y("01");
    x(a(1 downto 0) => v, a(3 downto 2) => (others => '0'));
    x(a(1 downto 0) => v, a(3 downto 2) => "01");
    x(a(1 downto 0) => "10", a(3 downto 2) => "01");
    z("110", '1', 5);
    z("01", '0', 7);
    x((0 => qc, others => '0'));
    wait;
  end process;
end architecture;
