package counter is
  function next_of(n : natural) return natural;
end;
