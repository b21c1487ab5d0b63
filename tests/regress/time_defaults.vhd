-- TIME objects without an initial value start at TIME'LEFT, as every
-- scalar starts at its type's leftmost value: variables, signals, record
-- elements, objects made by allocators and locals of subprograms.
entity time_defaults is end time_defaults;
architecture a of time_defaults is
  type stamp is record
    tag : character;
    at : time;
  end record;
  type stamp_ptr is access stamp;
  constant first : stamp := (character'left, time'left);
  signal s : time;
  function local_default return boolean is
    variable t : time;
  begin
    return t = time'left;
  end;
begin
  process
    variable t : time;
    variable d : delay_length;
    variable r : stamp;
    variable p : stamp_ptr;
  begin
    p := new stamp;
    report "variable: " & boolean'image(t = time'left);
    report "signal: " & boolean'image(s = time'left);
    report "record: " & boolean'image(r = first);
    report "allocated: " & boolean'image(p.all = first);
    report "local: " & boolean'image(local_default);
    report "delay_length: " & boolean'image(d = 0 fs);
    wait;
  end process;
end a;
