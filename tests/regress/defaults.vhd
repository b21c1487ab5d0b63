-- Default values of objects without an initial value: signals and process
-- variables of scalar, physical, floating, record, array and access types,
-- and arrays whose bounds are known only at run time.
entity defaults is
end defaults;

architecture rtl of defaults is
  type small is range 10 downto 5;
  type up is range 5 to 10;
  type colour is (red, green, blue);
  type rec is record
    c : character;
    i : integer;
    s : small;
  end record;
  type int_ptr is access integer;
  type ints is array (1 to 3) of up;
  type empty is array (1 to 0) of integer;
  signal sb : bit;
  signal ss : small;
  signal sr : rec;
begin
  process
    variable b : bit;
    variable s : small;
    variable u : up;
    variable i : integer;
    variable t : time;
    variable r : real;
    variable h : colour;
    variable x : rec;
    variable p : int_ptr;
    variable a : ints;
    variable e : empty;
    variable d : delay_length;
    variable k : integer := 3;
    variable dv : bit_vector(0 to k);
    variable dw : string(1 to k) := (others => 'a');
  begin
    assert b = '0' and sb = '0' report "BIT default wrong" severity error;
    assert s = 10 and ss = 10 report "range 10 downto 5 default wrong" severity error;
    assert u = 5 report "range 5 to 10 default wrong" severity error;
    assert i = -2147483647 - 1 report "INTEGER default wrong" severity error;
    assert t = time'left and d = 0 fs report "TIME default wrong" severity error;
    assert r < -1.0e38 report "REAL default wrong" severity error;
    assert h = red report "enumeration default wrong" severity error;
    assert x.c = nul and x.i = -2147483647 - 1 and x.s = 10 report "record default wrong" severity error;
    assert sr.c = nul and sr.s = 10 report "record signal default wrong" severity error;
    assert p = null report "access default wrong" severity error;
    assert a(1) = 5 and a(3) = 5 report "array default wrong" severity error;
    assert dv = "0000" report "default of an array with run-time bounds wrong" severity error;
    assert dw = "aaa" report "initial value of an array with run-time bounds wrong" severity error;
    report "defaults checked";
    wait;
  end process;
end rtl;
