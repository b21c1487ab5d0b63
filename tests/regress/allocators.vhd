-- Allocators: a scalar and an array with initial values, objects of a
-- subtype that take their type's default values, and records.
entity allocators is
end allocators;

architecture rtl of allocators is
  type int_ptr is access integer;
  type bv_ptr is access bit_vector;
  type small is range 10 downto 5;
  type small_ptr is access small;
  type pair is record
    a : integer;
    b : bit;
  end record;
  type pair_ptr is access pair;
begin
  process
    variable ip : int_ptr;
    variable bp : bv_ptr;
    variable sp : small_ptr;
    variable pp : pair_ptr;
    variable n : integer := 3;
  begin
    assert ip = null report "access default not null" severity error;
    ip := new integer'(5);
    assert ip.all = 5 report "new integer'(5) wrong" severity error;
    ip.all := ip.all + n;
    assert ip.all = 8 report "designated object not updated" severity error;
    bp := new bit_vector'("0101");
    assert bp.all = "0101" report "allocated vector wrong" severity error;
    assert bp.all(1) = '1' and bp.all(2) = '0' report "allocated vector element wrong" severity error;
    bp := new bit_vector(1 to n);
    assert bp.all = "000" report "allocated vector default wrong" severity error;
    bp := new bit_vector(2 to 5);
    assert bp.all = "0000" report "allocated static vector default wrong" severity error;
    sp := new small;
    assert sp.all = 10 report "allocated scalar default wrong" severity error;
    pp := new pair;
    assert pp.a = -2147483647 - 1 and pp.b = '0' report "allocated record default wrong" severity error;
    pp := new pair'(n, '1');
    assert pp.a = 3 and pp.b = '1' report "allocated record value wrong" severity error;
    report "allocators checked";
    wait;
  end process;
end rtl;
