-- Analysed into library other.
package pls_pkg is
  constant k : integer := 3;
  procedure proc;
end package;
package body pls_pkg is
  procedure proc is begin end procedure;
end package body;
