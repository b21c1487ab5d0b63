package body counter is
  function next_of(n : natural) return natural is
  begin
    return (n + 1) mod 4;
  end;
end;
