package cfg_pkg is
  constant x : integer := 7;
end;
