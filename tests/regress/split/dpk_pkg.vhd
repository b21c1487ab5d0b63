-- A package whose deferred constants are completed in its body's file of
-- its own (dpk_body.vhd): KA by a function call, KC by a literal.
package dpk_pkg is
  constant KA : integer;
  constant KC : integer;
  constant KB : integer := 5;
  function hashi(a, b : integer) return integer;
end package dpk_pkg;
