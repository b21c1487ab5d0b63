package body bgc_pkg is
  function mix(a : integer; b : integer) return integer is
  begin
    return (a * 3 + b + K0) mod 97;
  end function;
  function twice(a : integer) return integer is
  begin
    return 2 * a;
  end function;
  constant KD : integer := mix(3, 4);
end package body;
