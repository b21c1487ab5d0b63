-- 'IMAGE of enumeration literals (identifiers in lower case, character
-- literals as they are) and of physical values (the value in the primary
-- unit and that unit's name); 'VALUE of one-character strings assigned to
-- objects of integer types.
entity image_value is end;
architecture a of image_value is
  type state is (Idle, RUNNING, done, 'X');
  type freq is range 0 to 1e9 units khz; mhz = 1000 khz; GHz = 1000 mhz; end units;
  subtype low_freq is freq range 0 khz to 10 mhz;
  type small is range 1 to 3;
begin
  process
    variable s : small;
    variable i : integer;
    variable f : low_freq := 3 mhz;
  begin
    report state'image(Idle) & " " & state'image(running) & " " & state'image(DONE) & " " & state'image('X');
    report freq'image(2 mhz) & " " & freq'image(1 ghz) & " " & low_freq'image(f) & " " & time'image(5 ns);
    s := small'value("1");
    i := integer'value("0");
    report "small " & small'image(s) & " " & boolean'image(small'value("1") = 1) & " integer " & integer'image(i);
    report "state " & state'image(state'value("running")) & " " & boolean'image(state'value("IDLE") = idle);
    wait;
  end process;
end;
