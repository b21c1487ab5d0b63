architecture behav of reg is
begin
  q <= d after twice;
end;
