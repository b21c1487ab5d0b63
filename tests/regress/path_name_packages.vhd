-- 'PATH_NAME of declarations of a package: a constant, a type, a signal,
-- a procedure and a function, named from a process, from a procedure and
-- from two instances of one entity (one body shared under -D1); a type and
-- a function of the IEEE library.
package pnp_pkg is
  type word is range 0 to 255;
  constant c : integer := 1;
  signal s : bit;
  procedure proc;
  function f return integer;
end package;
package body pnp_pkg is
  procedure proc is begin end procedure;
  function f return integer is begin return 1; end function;
end package body;
use work.pnp_pkg.all;
entity pnp_leaf is
end entity;
architecture rtl of pnp_leaf is
begin
  process is
  begin
    report "leaf: " & c'path_name & " " & proc'path_name & " " & f'path_name;
    wait;
  end process;
end architecture;
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.pnp_pkg.all;
entity path_name_packages is
end entity;
architecture a of path_name_packages is
  procedure tell is
  begin
    report "in tell: " & c'path_name & " " & proc'path_name;
  end procedure;
begin
  u1 : entity work.pnp_leaf;
  u2 : entity work.pnp_leaf;
  process is
  begin
    report c'path_name;
    report word'path_name;
    report s'path_name;
    report proc'path_name;
    report f'path_name;
    report std_ulogic'path_name & " " & to_unsigned'path_name;
    tell;
    wait;
  end process;
end architecture;
