-- 'LAST_VALUE of ports whose actuals are a whole vector, slices of it (a
-- port of an unconstrained type and a constrained one), an element, and a
-- slice of an ascending vector: the value the port had before its last
-- event. Each instance reports a little after the event, in turn.
entity lv_namer is
  generic (tag : string; pause : time);
  port (s : in bit_vector);
end entity lv_namer;
architecture rtl of lv_namer is
  function img(v : bit_vector) return string is
    variable r : string(1 to v'length);
    variable k : positive := 1;
  begin
    for i in v'range loop
      r(k) := character'val(bit'pos(v(i)) + 48);
      k := k + 1;
    end loop;
    return r;
  end function;
begin
  process
  begin
    wait on s;
    wait for pause;
    report tag & ": s=" & img(s) & " last=" & img(s'last_value) & " left last=" & bit'image(s(s'left)'last_value);
  end process;
end architecture rtl;

entity lv_pair is
  port (s : in bit_vector(1 downto 0));
end entity lv_pair;
architecture rtl of lv_pair is
begin
  process
    variable v : bit_vector(1 downto 0);
  begin
    wait on s;
    wait for 400 ps;
    v := s'last_value;
    report "pair: s=" & bit'image(s(1)) & bit'image(s(0)) & " last=" & bit'image(v(1)) & bit'image(v(0));
  end process;
end architecture rtl;

entity lv_bit is
  port (s : in bit);
end entity lv_bit;
architecture rtl of lv_bit is
begin
  process
  begin
    wait on s;
    wait for 500 ps;
    report "bit: s=" & bit'image(s) & " last=" & bit'image(s'last_value);
  end process;
end architecture rtl;

entity last_value_ports is end;
architecture bench of last_value_ports is
  signal a : bit_vector(3 downto 0) := "0000";
  signal b : bit_vector(0 to 3) := "0000";
begin
  whole : entity work.lv_namer generic map ("whole", 100 ps) port map (s => a);
  slice : entity work.lv_namer generic map ("slice", 200 ps) port map (s => a(2 downto 1));
  upward : entity work.lv_namer generic map ("upward", 300 ps) port map (s => b(1 to 2));
  pair : entity work.lv_pair port map (s => a(2 downto 1));
  one : entity work.lv_bit port map (s => a(1));
  process begin
    wait for 1 ns;
    a <= "0100"; b <= "0100";
    wait for 1 ns;
    a <= "0010"; b <= "0010";
    wait for 1 ns;
    a <= "1011"; b <= "1011";
    wait for 1 ns;
    a <= "1101"; b <= "1101";
    wait;
  end process;
end;
