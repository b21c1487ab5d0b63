-- A block's GUARD signal read by name follows its guard expression in the
-- cycle that changes it; a bus with a single guarded driver is resolved
-- with no drivers once it is disconnected.
entity guard_signal is end;
architecture a of guard_signal is
  function any_high(drivers : bit_vector) return bit is
  begin
    for i in drivers'range loop
      if drivers(i) = '1' then return '1'; end if;
    end loop;
    return '0';
  end;
  signal grd : boolean;
  signal line : any_high bit bus;
begin
  grd <= true after 10 ns, false after 20 ns;
  b : block (grd) begin
    line <= guarded '1' after 1 ns;
    watch : process begin
      report "guard " & boolean'image(guard) & " grd " & boolean'image(grd) & " line " & bit'image(line) &
             " at " & time'image(now);
      wait on guard, line;
    end process;
  end block;
end;
