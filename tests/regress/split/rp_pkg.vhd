-- Subprograms whose run-time errors are reported at their own place, in
-- the file of the package body.
package rp_pkg is
  function pick(v : bit_vector; i : integer) return bit;
  function ratio(a, b : integer) return integer;
end rp_pkg;
