-- Constants of a package, one deferred: its full declaration, in the body's
-- file of its own (gpk_body.vhd), calls a function.
package gpk_pkg is
  constant KV : bit_vector := "0110";
  constant KA : integer;
  constant KB : integer := 5;
  function hashi(a, b : integer) return integer;
end package gpk_pkg;
