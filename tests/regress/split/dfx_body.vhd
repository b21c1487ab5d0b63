package body dfx_pkg is
  function h(a : integer) return integer is
  begin
    return a * 9 + 70;
  end function h;
  constant KA : integer := h(3);
end package body dfx_pkg;
