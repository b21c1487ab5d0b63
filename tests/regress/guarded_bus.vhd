-- Two guarded blocks drive one resolved bus; a block whose guard is false
-- disconnects its driver, and the resolution sees only the drivers still
-- connected (none: the bus of kind bus takes the resolution of no drivers).
entity guarded_bus is
end guarded_bus;

architecture rtl of guarded_bus is
  type bits is array (natural range <>) of bit;
  -- At most two drivers here.
  function wired_or(drivers : bits) return bit is
  begin
    report "resolving " & integer'image(drivers'length) & " drivers at " & time'image(now);
    if drivers'length = 0 then
      return '0';
    end if;
    return drivers(drivers'left) or drivers(drivers'right);
  end wired_or;
  subtype wor_bit is wired_or bit;
  signal bus_line : wor_bit bus;
  signal en1, en2 : boolean := false;
  signal d1, d2 : bit := '0';
begin
  b1 : block (en1)
  begin
    bus_line <= guarded d1;
  end block;
  b2 : block (en2)
  begin
    bus_line <= guarded d2;
  end block;

  stimulus : process
  begin
    en1 <= true; d1 <= '1';
    wait for 10 ns;
    en2 <= true; d2 <= '0';
    wait for 10 ns;
    en1 <= false;
    wait for 10 ns;
    d2 <= '1';
    wait for 10 ns;
    en2 <= false;
    wait;
  end process;

  watch : process (bus_line)
  begin
    report "bus_line=" & bit'image(bus_line) & " at " & time'image(now);
  end process;
end rtl;
