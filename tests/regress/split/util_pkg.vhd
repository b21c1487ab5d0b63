-- A package whose body (util_body.vhd) is analysed from another design file.
package util is
  constant offset : integer := 1;
  function f(x : integer) return integer;
  procedure bump(variable v : inout integer);
end;
