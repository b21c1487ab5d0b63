-- A signal named GUARD declared by an architecture guards the guarded
-- assignments of its statements, in the top design and in each instance.
entity guard_cell is
  port (en : in boolean; d : in bit; q : out bit);
end;
architecture a of guard_cell is
  signal GUARD : boolean;
begin
  GUARD <= en;
  q <= guarded d;
end;

entity guard_declared is end;
architecture t of guard_declared is
  signal GUARD : boolean := false;
  signal x, q, q1, q2 : bit;
  signal en1, en2 : boolean;
begin
  q <= guarded x;
  c1 : entity work.guard_cell port map (en1, x, q1);
  c2 : entity work.guard_cell port map (en2, x, q2);
  process begin
    wait on q'transaction, q1'transaction, q2'transaction;
    report "at " & time'image(now) & ": q " & boolean'image(q'active) & " q1 " & boolean'image(q1'active) &
           " q2 " & boolean'image(q2'active);
  end process;
  process begin
    wait for 1 ns;
    x <= '1';               -- every GUARD is FALSE
    wait for 1 ns;
    GUARD <= true;
    en1 <= true;
    wait for 1 ns;
    x <= '0';
    wait for 1 ns;
    en2 <= true;
    wait;
  end process;
end;
