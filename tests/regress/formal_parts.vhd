-- Elements of unconstrained array formals assigned inside procedures (a
-- signal formal and a variable formal, with actuals of both directions),
-- signal attributes of a whole formal whose actual is a slice, and
-- 'LAST_EVENT compared with TIME'HIGH before any event.
entity formal_parts is
end formal_parts;

architecture a of formal_parts is
  signal up : bit_vector(0 to 3) := "0000";
  signal down : bit_vector(7 downto 4) := "0000";
  signal s : bit_vector(7 downto 0) := x"00";
  signal never : bit := '0';

  procedure set_signal (signal x : out bit_vector; i : integer) is
  begin
    x(i) <= '1';
  end set_signal;

  procedure set_variable (x : inout bit_vector; i : integer) is
  begin
    x(i) := '1';
    x(x'left) := '1';
  end set_variable;

  procedure show (signal x : in bit_vector; label_text : string) is
  begin
    report label_text & ": event " & boolean'image(x'event) & ", active " & boolean'image(x'active) &
      ", last_event " & time'image(x'last_event);
  end show;

  function bits (v : bit_vector) return string is
    variable text : string(1 to v'length);
    variable k : integer := 1;
  begin
    for n in v'range loop
      if v(n) = '1' then
        text(k) := '1';
      else
        text(k) := '0';
      end if;
      k := k + 1;
    end loop;
    return text;
  end bits;
begin
  process
    variable v_up : bit_vector(1 to 4) := "0000";
    variable v_down : bit_vector(10 downto 7) := "0000";
  begin
    report "never'last_event = time'high: " & boolean'image(never'last_event = time'high);
    set_signal(up, 2);
    set_signal(down, 6);
    set_variable(v_up, 3);
    set_variable(v_down, 8);
    wait for 1 ns;
    report "up " & bits(up) & ", down " & bits(down) & ", v_up " & bits(v_up) & ", v_down " & bits(v_down);
    s(6) <= '1';
    wait for 0 ns;
    show(s(3 downto 0), "s(3 downto 0) after s(6)");
    show(s(7 downto 4), "s(7 downto 4) after s(6)");
    wait for 1 ns;
    s(1) <= '1';
    wait for 0 ns;
    show(s(3 downto 0), "s(3 downto 0) after s(1)");
    wait for 1 ns;
    show(s(3 downto 0), "s(3 downto 0) 1 ns later");
    wait;
  end process;
end a;
