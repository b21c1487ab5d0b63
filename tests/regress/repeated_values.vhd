-- Initial values with long runs of equal elements among others: integers,
-- reals, times and records, whole and in parts.
entity repeated_values is
end repeated_values;

architecture a of repeated_values is
  type iv is array (0 to 4095) of integer;
  type rv is array (1 to 40) of real;
  type tv is array (0 to 20) of time;
  type rec is record i : integer; r : real; b : bit; end record;
  type recv is array (0 to 15) of rec;
  signal s : iv := (0 to 99 => 7, 100 => -1, 101 to 4094 => 0, 4095 => 9);
  signal q : recv := (others => (3, 2.5, '1'));
  constant r : rv := (1 to 12 => 0.5, 13 => 0.0, others => -1.25);
  constant t : tv := (0 to 14 => 3 ns, others => 1 ps);
  constant bs : bit_vector(0 to 40) := (3 => '1', others => '0');
begin
  process
    variable sum : integer := 0;
    variable rs : real := 0.0;
  begin
    for i in s'range loop sum := sum + s(i); end loop;
    for i in r'range loop rs := rs + r(i); end loop;
    report "sum " & integer'image(sum) & " s " & integer'image(s(99)) & integer'image(s(100)) & integer'image(s(101))
      & integer'image(s(4095)) & " rs " & real'image(rs) & " r " & real'image(r(12)) & real'image(r(40))
      & " rec " & integer'image(q(15).i) & " " & real'image(q(0).r) & " " & bit'image(q(7).b)
      & " t " & time'image(t(14)) & " " & time'image(t(15)) & " bs " & bit'image(bs(3)) & bit'image(bs(40));
    wait;
  end process;
end a;
