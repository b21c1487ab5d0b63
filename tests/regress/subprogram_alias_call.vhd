-- Calls through aliases and expanded names of subprograms that are not
-- visible by their own names, with formals named as the callee names them.
package subprogram_alias_pkg is
  type cube is array (0 to 1, 0 to 0, 4 to 5) of integer;
  procedure show(c : cube);
  function total(c : cube) return integer;
  function twice(i : integer) return integer;
end;
package body subprogram_alias_pkg is
  procedure show(c : cube) is begin report integer'image(c(1, 0, 5)); end;
  function total(c : cube) return integer is begin return c(1, 0, 5) + c(0, 0, 4); end;
  function twice(i : integer) return integer is begin return 2 * i; end;
end;
entity subprogram_alias_call is end;
architecture a of subprogram_alias_call is
  alias display is work.subprogram_alias_pkg.show [work.subprogram_alias_pkg.cube];
  alias double is work.subprogram_alias_pkg.twice [integer return integer];
begin
  process
    variable c : integer := 7;
  begin
    work.subprogram_alias_pkg.show(c(1, 0, 5) => c, c(0, 0, 4) => 2, c(1, 0, 4) => 3, c(0, 0, 5) => 4);
    report integer'image(work.subprogram_alias_pkg.total(c(1, 0, 5) => c, c(0, 0, 4) => 2, c(1, 0, 4) => 3,
                                                         c(0, 0, 5) => 4));
    display(c(1, 0, 5) => double(c), c(0, 0, 4) => 2, c(1, 0, 4) => 3, c(0, 0, 5) => 4);
    report integer'image(double(i => c));
    wait;
  end process;
end;
