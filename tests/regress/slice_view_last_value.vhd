-- A unit's out port whose actual is a slice of a signal of which the bench
-- reads 'LAST_VALUE (the slice at the right end, or the whole range): the
-- shared bodies reach the slice's blocks from the signal's own header.
entity svl_toggle is
  port (clk : in bit; t : out bit_vector(2 downto 0));
end entity;
architecture rtl of svl_toggle is
begin
  process (clk)
    variable tv : bit_vector(2 downto 0) := "000";
  begin
    if clk = '1' then
      tv := not tv;
      t <= tv;
    end if;
  end process;
end architecture;

entity svl_set is
  port (clk : in bit; q : out bit_vector(0 downto 0));
end entity;
architecture rtl of svl_set is
begin
  process (clk)
  begin
    if clk = '1' then
      q <= "1";
    end if;
  end process;
end architecture;

entity slice_view_last_value is
end entity;
architecture bench of slice_view_last_value is
  type rec_t is record
    n : integer;
    v : bit;
  end record;
  function img(v : bit_vector) return string is
    variable r : string(1 to v'length);
    variable k : integer := 1;
  begin
    for i in v'range loop
      if v(i) = '1' then r(k) := '1'; else r(k) := '0'; end if;
      k := k + 1;
    end loop;
    return r;
  end function;
  signal clk : bit;
  signal s : bit_vector(2 downto 0);
  signal a : bit_vector(0 to 2);
  signal u : rec_t;
begin
  clk <= '1' after 5 ns, '0' after 10 ns, '1' after 15 ns;
  t1: entity work.svl_toggle port map (clk, s(2 downto 0));
  s1: entity work.svl_set port map (clk, a(2 to 2));
  p1: process (s)
    variable l : bit_vector(2 downto 0);
  begin
    l := s'last_value;
    report "p1 " & img(s) & " last=" & img(l);
  end process;
  p2: process (a(2))
    variable l : bit_vector(0 to 2);
  begin
    l := a'last_value;
    report "p2 " & img(a) & " last=" & img(l) & " u.n=" & integer'image(u.n);
  end process;
end architecture;
