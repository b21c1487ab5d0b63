-- 'EVENT, 'ACTIVE, 'LAST_EVENT, 'LAST_ACTIVE and 'LAST_VALUE of scalar,
-- record and array signals.
entity attr_signals is end;
architecture t of attr_signals is
  type rec is record a : integer; b : bit; end record;
  signal s : bit := '0';
  signal n : integer := 5;
  signal r : rec;
  signal d : bit_vector(0 to 3) := "0110";
begin
  process
  begin
    report "before " & bit'image(s'last_value) & " " & integer'image(n'last_value) & " "
      & integer'image(r'last_value.a) & " " & boolean'image(d'last_value = "0110");
    wait for 1 ns;
    s <= '1'; n <= 6;
    wait for 0 ns;
    report "event " & boolean'image(s'event) & " " & boolean'image(n'event) & " " & boolean'image(s'active)
      & " " & boolean'image(r'event) & " " & boolean'image(d'event) & " " & boolean'image(s'event = true);
    report "last_value " & bit'image(s'last_value) & " " & integer'image(n'last_value);
    wait for 5 ns;
    report "last_event " & time'image(s'last_event) & " " & boolean'image(s'event);
    n <= 6;
    wait for 0 ns;
    report "active " & boolean'image(n'active) & " event " & boolean'image(n'event) & " " & time'image(n'last_active)
      & " " & time'image(n'last_event);
    wait;
  end process;
end;
