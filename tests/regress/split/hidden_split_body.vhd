package body hidden_split_pkg is
  constant WARNING : integer := 7;
  function FAILURE return integer is
  begin
    return 3;
  end;
  function level return integer is
  begin
    return WARNING + FAILURE;
  end;
end hidden_split_pkg;
