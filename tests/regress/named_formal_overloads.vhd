-- A formal named in the formal part of overloaded subprograms: the
-- overload whose formal has the named parts is the one that the formal
-- part names, whatever the caller declares under that name.
entity named_formal_overloads is end;
architecture a of named_formal_overloads is
  type cube is array (0 to 1, 0 to 0, 4 to 5) of integer;
  procedure show(c : cube) is
  begin
    report integer'image(c(1, 0, 5));
  end;
  procedure show(c : bit) is
  begin
    report "bit";
  end;
  function f(c : cube) return integer is begin return c(1, 0, 5); end;
  function f(c : bit) return integer is begin return 0; end;
  constant c : bit := '1';
begin
  process
    variable x : integer := 1;
  begin
    show(c(1, 0, 5) => x, c(0, 0, 4) => 2, c(1, 0, 4) => 7, c(0, 0, 5) => 3);
    report integer'image(f(c(1, 0, 5) => x, c(0, 0, 4) => 2, c(1, 0, 4) => 7, c(0, 0, 5) => 3));
    show(c => c);
    wait;
  end process;
end;
