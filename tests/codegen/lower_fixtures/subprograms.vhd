-- Subprograms of every parameter kind for the lowering tests.
use std.textio.all;

entity subprograms_top is
end subprograms_top;

architecture rtl of subprograms_top is
  type ivec is array (natural range <>) of integer;
  type pair is record
    x, y : integer;
  end record;
  signal s : integer;

  procedure modes(a : in integer; b : out integer; c : inout integer; r : in pair; t : in time) is
  begin
    b := a + c;
  end modes;

  procedure arrays(v : in ivec; w : inout ivec; n : integer) is
    variable local : ivec(1 to n);
  begin
    if n = 0 then
      return;
    end if;
    local(1) := v(0);
  end arrays;

  procedure signals(signal i : in integer; signal o : out integer) is
  begin
  end signals;

  procedure nothing is
  begin
  end nothing;

  function twice(n : integer) return integer is
  begin
    return 2 * n;
  end twice;

  function whole(n : integer) return ivec is
    variable r : ivec(1 to n);
  begin
    return r;
  end whole;

  procedure watch(signal i : in integer) is
  begin
  end watch;
begin
  watch(s);

  main: process
    variable l : line;
    variable k : integer;
    variable g : boolean;
    variable p : pair;
    variable v : ivec(0 to 3);
  begin
    modes(1, k, k, p, 1 ns);
    arrays(v, v, 2);
    nothing;
    k := twice(k);
    v := whole(4);
    write(l, 1.5);
    write(l, k);
    read(l, k);
    read(l, k, g);
    writeline(output, l);
    wait;
  end process;
end rtl;
