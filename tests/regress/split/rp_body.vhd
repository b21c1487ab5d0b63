package body rp_pkg is
  function pick(v : bit_vector; i : integer) return bit is
  begin
    return v(i);
  end pick;

  function ratio(a, b : integer) return integer is
  begin
    return a / b;
  end ratio;
end rp_pkg;
