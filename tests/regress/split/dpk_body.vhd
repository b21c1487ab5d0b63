package body dpk_pkg is
  function hashi(a, b : integer) return integer is
  begin
    return (a * 9 + b * 7 + 42) mod 1000;
  end function hashi;
  constant KA : integer := hashi(3, 4);
  constant KC : integer := 9;
end package body dpk_pkg;
