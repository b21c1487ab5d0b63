-- Package whose deferred constant is completed in a file of its own.
package bgc_pkg is
  constant K0 : integer := 4;
  constant KD : integer;
  function mix(a : integer; b : integer) return integer;
  function twice(a : integer) return integer;
end package;

-- Package whose deferred constant is completed in the same file.
package bgc_near is
  constant KN : integer;
end package;
package body bgc_near is
  function seed(n : integer) return integer is
  begin
    return n * 10 + 3;
  end function;
  constant KN : integer := seed(2);
end package body;
