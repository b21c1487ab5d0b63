-- 'PATH_NAME and 'INSTANCE_NAME of the declarations of subprograms (a
-- variable, a constant, a parameter, the subprogram itself) named by the
-- instance that calls them: subprograms declared in an architecture, in a
-- process, in a block and in a generate body, called from the instances of
-- a for-generate, from two component instances of one entity and from the
-- iterations of a generate; nested calls; a function; a procedure of a
-- package keeps the package's name.
package pnpi_pkg is
  procedure pkg_proc;
end package;
package body pnpi_pkg is
  procedure pkg_proc is
    variable pv : bit;
  begin
    report "pkg_proc: " & pv'path_name & " " & pkg_proc'path_name;
  end procedure;
end package body;
use work.pnpi_pkg.all;
entity pnpi_leaf is
  generic (n : natural);
end entity;
architecture a of pnpi_leaf is
  procedure inner (p : integer) is
    variable w : bit;
  begin
    report "inner: " & w'path_name & " " & p'path_name & " " & inner'path_name;
    report "inner: " & w'instance_name;
  end procedure;
  procedure proc (x : integer) is
    variable v : bit;
    constant c : integer := 3;
  begin
    report "proc: " & v'path_name & " " & c'path_name & " " & x'path_name & " " & proc'path_name;
    report "proc: " & v'instance_name & " " & proc'instance_name;
    inner(x);
    pkg_proc;
  end procedure;
  function f (a : integer) return string is
    variable fv : bit;
  begin
    return fv'path_name & " " & a'path_name & " " & f'path_name;
  end function;
begin
  main : process is
    procedure local is
      variable lv : bit;
    begin
      report "local: " & lv'path_name & " " & lv'instance_name;
      inner(0);
    end procedure;
  begin
    wait for n * 10 ns;
    proc(n);
    local;
    report "f: " & f(n);
    wait;
  end process;
  b : block is
    procedure in_block is
      variable bv : bit;
    begin
      report "in_block: " & bv'path_name & " " & bv'instance_name;
    end procedure;
  begin
    process is
    begin
      wait for n * 10 ns + 1 ns;
      in_block;
      wait;
    end process;
  end block;
end architecture;
entity path_name_proc_instances is
end entity;
architecture a of path_name_proc_instances is
  component pnpi_leaf is
    generic (n : natural);
  end component;
  for all : pnpi_leaf use entity work.pnpi_leaf(a);
begin
  g : for i in 0 to 1 generate
    u : entity work.pnpi_leaf generic map (n => i + 1);
  end generate;
  u1 : pnpi_leaf generic map (n => 3);
  u2 : pnpi_leaf generic map (n => 4);
  gp : for j in 5 to 6 generate
    procedure in_gen is
      variable gv : bit;
    begin
      report "in_gen: " & gv'path_name & " " & gv'instance_name & " " & in_gen'path_name;
    end procedure;
  begin
    process is
    begin
      wait for j * 10 ns;
      in_gen;
      wait;
    end process;
  end generate;
end architecture;
