-- A package whose body (util_body.vhd) is analysed from another design file:
-- the body gives the deferred constant its value.
package util is
  constant offset : integer := 1;
  constant scale : integer;
  function f(x : integer) return integer;
  procedure bump(variable v : inout integer);
end;
