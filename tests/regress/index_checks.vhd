-- Indexes and slices out of their array's range stop the design with the
-- place and line of the statement, and the process goes no further; so
-- does an actual whose length is not its formal's. An assignment of an
-- array of another length is skipped and the process step completes. One
-- entity per check.
entity index_write is
end index_write;
architecture rtl of index_write is
begin
  process
    type arr is array (0 to 3) of integer;
    variable before : integer := 11;
    variable a : arr := (others => 0);
    variable behind : integer := 12;
    variable i : integer := -2;
  begin
    a(i + 2) := 1;
    report "wrote a(0)";
    a(i) := 99;
    report "not reached";
    wait;
  end process;
end rtl;

entity index_read is
end index_read;
architecture rtl of index_read is
begin
  process
    type matrix is array (1 to 2, 1 to 3) of integer;
    variable m : matrix := ((1, 2, 3), (4, 5, 6));
    variable j : integer := 4;
    variable v : integer;
  begin
    v := m(2, j - 1);
    report "read m(2, 3) = " & integer'image(v);
    v := m(1, j);
    report "not reached";
    wait;
  end process;
end rtl;

entity index_downto is
end index_downto;
architecture rtl of index_downto is
begin
  process
    variable d : bit_vector(7 downto 4) := "0000";
    variable i : integer := 3;
  begin
    d(i + 1) := '1';
    report "wrote d(4)";
    d(i) := '1';
    report "not reached";
    wait;
  end process;
end rtl;

entity index_signal is
end index_signal;
architecture rtl of index_signal is
  signal s : bit_vector(0 to 3);
begin
  process
    variable i : integer := 4;
  begin
    s(i - 1) <= '1';
    report "assigned s(3)";
    s(i) <= '1';
    report "not reached";
    wait;
  end process;
end rtl;

entity index_parameter is
end index_parameter;
architecture rtl of index_parameter is
  function pick(v : bit_vector; i : integer) return bit is
  begin
    return v(i);
  end pick;
begin
  process
    variable bv : bit_vector(1 to 8) := "10101010";
    variable b : bit;
  begin
    b := pick(bv, 8);
    report "picked bv(8)";
    b := pick(bv, 0);
    report "not reached";
    wait;
  end process;
end rtl;

entity slice_target is
end slice_target;
architecture rtl of slice_target is
begin
  process
    variable bv : bit_vector(1 to 8) := "10101010";
    variable i : integer := 4;
  begin
    bv(i to 8) := "00000";
    report "wrote bv(4 to 8)";
    bv(i + 1 to 9) := "00000";
    report "not reached";
    wait;
  end process;
end rtl;

entity slice_source is
end slice_source;
architecture rtl of slice_source is
begin
  process
    variable bv : bit_vector(1 to 8) := "10101010";
    variable i : integer := 0;
  begin
    bv(1 to 0) := bv(5 to i);
    report "a null slice needs no bounds";
    bv(2 to 3) := bv(i to 1);
    report "not reached";
    wait;
  end process;
end rtl;

entity slice_signal is
end slice_signal;
architecture rtl of slice_signal is
  signal s : bit_vector(0 to 3);
begin
  process
    variable i : integer := 2;
  begin
    s(i to 3) <= "01";
    report "assigned s(2 to 3)";
    s(i + 1 to 4) <= "01";
    report "not reached";
    wait;
  end process;
end rtl;

entity length_signal is
end length_signal;
architecture rtl of length_signal is
  signal s : bit_vector(0 to 3);
begin
  process
    variable n : integer := 4;
    variable w : bit_vector(1 to n) := "1010";
    variable x : bit_vector(1 to n + 1) := "10101";
  begin
    s <= w;
    report "assigned 4 elements";
    s <= x;
    report "FAILED: the process ran past its error";
    wait for 1 ns;
    report "not reached";
    wait;
  end process;
end rtl;

entity length_parameter is
end length_parameter;
architecture rtl of length_parameter is
  procedure clear(v : out bit_vector(0 to 3)) is
  begin
    v := "0000";
  end clear;
begin
  process
    variable n : integer := 4;
    variable w : bit_vector(1 to n);
    variable x : bit_vector(1 to n - 1);
    variable behind : bit_vector(1 to 2) := "11";
  begin
    clear(w);
    report "cleared 4 elements";
    clear(x);
    report "not reached";
    wait;
  end process;
end rtl;

entity length_aggregate is
end length_aggregate;
architecture rtl of length_aggregate is
begin
  process
    variable n : integer := 4;
    variable v : bit_vector(0 to 3);
    variable behind : bit_vector(1 to 2) := "00";
  begin
    v := (1 to n => '1');
    report "four elements from a range choice";
    v := (1 to n + 1 => '1');
    report "FAILED: the process ran past its error, behind = " & bit'image(behind(1));
    wait;
  end process;
end rtl;

-- A loop over one array's own range needs no check on that array; on
-- another array it does.
entity index_other_range is
end index_other_range;
architecture rtl of index_other_range is
  function same(v, w : bit_vector) return natural is
    variable n : natural := 0;
  begin
    for i in v'range loop
      if v(i) = w(i) then
        n := n + 1;
      end if;
    end loop;
    return n;
  end same;
begin
  process
    variable long : bit_vector(7 downto 0) := "10100000";
    variable short : bit_vector(3 downto 0) := "1010";
  begin
    report "equal bits: " & integer'image(same(short, long));
    report integer'image(same(long, short));
    wait;
  end process;
end rtl;

-- Loops whose bounds are those the array was declared with need no index
-- check; one running past them still stops the design.
entity index_loop_bounds is
end index_loop_bounds;
architecture rtl of index_loop_bounds is
  function ones(n : natural; extra : natural) return natural is
    constant last : integer := n - 1;
    variable v : bit_vector(last downto 0) := (others => '1');
    variable w : bit_vector(0 to last) := (others => '1');
    variable c : natural := 0;
  begin
    for i in 0 to last loop
      c := c + bit'pos(v(i));
    end loop;
    for i in w'range loop
      c := c + bit'pos(v(i));
    end loop;
    for i in v'low to v'high loop
      c := c + bit'pos(w(i));
    end loop;
    for i in 0 to last + extra loop
      c := c + bit'pos(v(i));
    end loop;
    return c;
  end ones;
begin
  process
  begin
    report "ones: " & integer'image(ones(4, 0));
    report integer'image(ones(4, 1));
    wait;
  end process;
end rtl;

-- A bound read from a variable may change after the array was declared.
entity index_loop_variable is
end index_loop_variable;
architecture rtl of index_loop_variable is
  function count(n : natural) return natural is
    variable last : integer := n - 1;
    variable v : bit_vector(0 to last) := (others => '1');
  begin
    last := last + 1;
    for i in 0 to last loop
      v(i) := '0';
    end loop;
    return last;
  end count;
begin
  process
  begin
    report integer'image(count(3));
    wait;
  end process;
end rtl;
