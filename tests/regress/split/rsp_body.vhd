package body rsp_pkg is
  function rsum(v : int_vec) return integer is
    variable s : integer := 0;
  begin
    for i in v'range loop
      s := s + v(i);
    end loop;
    return s;
  end function rsum;
end package body rsp_pkg;
