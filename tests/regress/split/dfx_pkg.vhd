-- A package whose deferred constant KA is completed by a function call in
-- the body's file of its own (dfx_body.vhd): files that use the package
-- see KA without its value and must not fold expressions over it.
package dfx_pkg is
  constant KA : integer;
  constant KB : integer := 5;
  function h(a : integer) return integer;
end package dfx_pkg;
