-- Objects of a record array of 1,048,576 elements (12 MB) initialised or
-- assigned by an aggregate, and a function's own variable of that type:
-- the aggregate is built, and the function's variable kept, off the
-- process stack (8 MB), which they would overrun.
entity large_aggregates is
end large_aggregates;
architecture a of large_aggregates is
  type rec is record
    i : integer;
    s : bit_vector(3 downto 0);
    r : real;
  end record;
  type recs is array (0 to 1048575) of rec;
  constant c : recs := (others => (5, "0110", 2.5));
  function total(k : integer) return integer is
    variable v : recs := (others => (k, "1100", 1.5));
  begin
    v(10).i := 7;
    return v(0).i + v(10).i + v(1048575).i;
  end;
begin
  process
    variable v : recs := (others => (3, "1100", 1.5));
  begin
    v(10).i := 7;
    report "initialised: " & integer'image(v(0).i) & " " & integer'image(v(10).i) & " " &
           integer'image(v(1048575).i) & " " & bit'image(v(1048575).s(3));
    v := (others => (4, "0011", 0.5));
    report "assigned: " & integer'image(v(10).i) & " " & integer'image(v(1048575).i) & " " &
           bit'image(v(1048575).s(3));
    report "constant: " & integer'image(c(0).i) & " " & integer'image(c(1048575).i);
    report "function: " & integer'image(total(2)) & " " & integer'image(total(6));
    wait;
  end process;
end a;
