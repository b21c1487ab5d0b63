-- A package declaring a resolution function and a resolved subtype of it;
-- the function's body is in a file of its own (rsp_body.vhd).
package rsp_pkg is
  type int_vec is array (natural range <>) of integer;
  function rsum(v : int_vec) return integer;
  subtype rint is rsum integer;
end package rsp_pkg;
