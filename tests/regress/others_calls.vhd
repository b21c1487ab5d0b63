-- Array aggregates with an `others` choice whose expression calls a
-- function: the call is made once for each element that no other
-- association names, in the order of the elements, for variables,
-- signals, constants and arrays of arrays, with static and computed
-- bounds, index and range choices and choice lists.
entity others_calls is
end;

architecture rtl of others_calls is
  shared variable calls : integer := 0;
  type words is array (0 to 3) of bit_vector(1 downto 0);
  type grid is array (0 to 2, 0 to 1) of bit;

  impure function f(tag : string) return bit is
  begin
    calls := calls + 1;
    report "call " & tag & integer'image(calls);
    return '1';
  end;

  impure function g(tag : string) return bit_vector is
  begin
    calls := calls + 1;
    report "call " & tag & integer'image(calls);
    return "01";
  end;

  function img(v : bit_vector) return string is
    variable t : string(1 to v'length);
    variable k : integer := 1;
  begin
    for i in v'range loop
      t(k) := character'val(bit'pos(v(i)) + 48);
      k := k + 1;
    end loop;
    return t;
  end;

  procedure sized(n : integer) is
    variable t : bit_vector(0 to n - 1);
  begin
    t := (1 => '0', 2 => f("computed bounds "), others => f("computed others "));
    report "sized " & img(t);
  end;

  signal s : bit_vector(5 downto 0);
begin
  process
    variable v : bit_vector(0 to 5);
    variable w : bit_vector(7 downto 0);
    variable m : words;
    variable gr : grid;
    variable src : bit_vector(0 to 7) := "01100110";
    constant c : bit_vector(0 to 3) := (2 => '0', others => f("constant "));
  begin
    report "constant " & img(c);
    calls := 0;
    v := (1 => f("named "), 3 => '0', others => f("others "));
    report "index choices " & img(v);
    calls := 0;
    w := (7 downto 5 => '0', 1 => f("named "), others => f("others "));
    report "range choice " & img(w);
    calls := 0;
    w := (5 downto 7 => '0', others => f("null range "));
    report "null range " & img(w);
    calls := 0;
    v := ('0', f("positional "), others => f("others "));
    report "positional " & img(v);
    calls := 0;
    v := (0 | 2 | 4 => '0', others => f("choice list "));
    report "choice list " & img(v);
    calls := 0;
    v := (1 to 4 => src(2), others => f("range "));
    report "range " & img(v);
    calls := 0;
    m := (1 => "11", others => g("words "));
    report "words " & img(m(0)) & img(m(1)) & img(m(2)) & img(m(3));
    calls := 0;
    gr := (1 => ('0', '0'), others => (others => f("grid ")));
    report "grid " & bit'image(gr(0, 0)) & bit'image(gr(1, 1)) & bit'image(gr(2, 0));
    calls := 0;
    sized(5);
    calls := 0;
    s <= (0 => '0', 4 => '0', others => f("signal "));
    wait for 1 ns;
    report "signal " & img(s);
    wait;
  end process;
end;
