-- 'PATH_NAME and 'INSTANCE_NAME of subprograms declared inside other
-- subprograms, in a package and in a process, taken inside the enclosing
-- subprogram and inside the subprogram itself; an object of the inner one.
package pn_nested_pkg is
  procedure outer;
end package;
package body pn_nested_pkg is
  procedure outer is
    procedure inner is
      variable v : integer;
    begin
      report "in inner: " & inner'path_name & " " & inner'instance_name & " " & v'path_name;
    end procedure inner;
  begin
    report "from outer: " & inner'path_name & " " & inner'instance_name & " " & outer'path_name;
    inner;
  end procedure outer;
end package body;

use work.pn_nested_pkg.all;
entity path_name_nested_subprogram is
end entity;
architecture a of path_name_nested_subprogram is
begin
  p: process
    procedure p_outer is
      procedure p_inner is
      begin
        report "in p_inner: " & p_inner'path_name & " " & p_inner'instance_name;
      end procedure p_inner;
    begin
      report "in p_outer: " & p_inner'path_name & " " & p_inner'instance_name & " " & p_outer'path_name;
      p_inner;
    end procedure p_outer;
  begin
    outer;
    p_outer;
    wait;
  end process;
end architecture;
