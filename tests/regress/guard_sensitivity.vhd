-- A guarded assignment wakes on its block's GUARD signal and on the signals
-- of its right-hand side, not on the signals its guard expression reads:
-- an event on a part the guard reads that leaves GUARD unchanged assigns
-- nothing. A block's own signal named GUARD guards its assignments too.
entity guard_sensitivity is end;
architecture t of guard_sensitivity is
  signal en : bit_vector(1 to 2) := "01";
  signal d, q, c, sel_q : bit;
  signal e : boolean;
  signal x, q3 : bit;
begin
  b : block (en(1) = '1' or en(2) = '1')
  begin
    q <= guarded d;
    c <= guarded '1' when d = '1' else '0';
    with d select sel_q <= guarded '1' when '0', '0' when others;
  end block;
  own : block
    signal GUARD : boolean;
  begin
    GUARD <= e;
    q3 <= guarded x;
  end block;
  process begin
    wait on q'transaction, c'transaction, sel_q'transaction, q3'transaction;
    report "at " & time'image(now) & ": q " & boolean'image(q'active) & " c " & boolean'image(c'active) &
           " sel_q " & boolean'image(sel_q'active) & " q3 " & boolean'image(q3'active) & " = " & bit'image(q3);
  end process;
  process begin
    wait for 1 ns;
    en(1) <= '1';           -- GUARD stays TRUE
    wait for 1 ns;
    en(2) <= '0';           -- GUARD stays TRUE
    wait for 1 ns;
    d <= '1';               -- the right-hand side changes
    wait for 1 ns;
    en(1) <= '0';           -- GUARD becomes FALSE
    wait for 1 ns;
    d <= '0';               -- GUARD FALSE: nothing is assigned
    wait for 1 ns;
    en <= "11";             -- GUARD becomes TRUE
    wait for 1 ns;
    x <= '1';               -- own GUARD FALSE
    wait for 1 ns;
    e <= true;              -- own GUARD becomes TRUE
    wait for 1 ns;
    x <= '0';
    wait;
  end process;
end;
