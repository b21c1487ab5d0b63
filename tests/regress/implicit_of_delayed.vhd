-- The implicit signals of a 'DELAYED signal ('STABLE, 'QUIET, 'TRANSACTION) follow
-- the 'DELAYED signal's own transactions, in the cycle they fall in; the
-- 'DELAYED signal has no transaction of its own at initialisation. Of a
-- signal, of in, inout and buffer ports, in a block and in a generate.
-- dn counts the delta cycles of each nanosecond.
entity implicit_of_delayed_mon is
  generic (tag : string := "m"; T : time := 1 ns);
  port (a : in bit; b : inout bit; c : buffer bit);
end;
architecture rtl of implicit_of_delayed_mon is
  signal dn : integer := 0;
begin
  tick: process begin
    for i in 1 to 6 loop dn <= i; wait for 0 ns; end loop;
    wait for 1 ns;
  end process;
  pa: process (a'delayed(T)'stable, a'delayed(T)'quiet, a'delayed'stable, a'delayed'quiet)
  begin
    report tag & " a " & time'image(now) & " " & integer'image(dn mod 6) & " st=" & boolean'image(a'delayed(T)'stable)
      & " qu=" & boolean'image(a'delayed(T)'quiet) & " st0=" & boolean'image(a'delayed'stable)
      & " qu0=" & boolean'image(a'delayed'quiet);
  end process;
  pb: process (b'delayed(T)'stable, b'delayed(T)'quiet)
  begin
    report tag & " b " & time'image(now) & " " & integer'image(dn mod 6) & " st=" & boolean'image(b'delayed(T)'stable)
      & " qu=" & boolean'image(b'delayed(T)'quiet);
  end process;
  pc: process (c'delayed(T)'stable, c'delayed(T)'quiet)
  begin
    report tag & " c " & time'image(now) & " " & integer'image(dn mod 6) & " st=" & boolean'image(c'delayed(T)'stable)
      & " qu=" & boolean'image(c'delayed(T)'quiet);
  end process;
  pt: process
  begin
    wait for 1 fs;
    loop
      wait on a'delayed(T)'transaction, b'delayed'transaction;
      report tag & " tr " & time'image(now) & " " & integer'image(dn mod 6);
    end loop;
  end process;
  c <= a after 1 ns;
  b <= a after 2 ns;
end;

entity implicit_of_delayed is end;
architecture a of implicit_of_delayed is
  signal x, y, z : bit := '0';
  signal dn : integer := 0;
begin
  x <= '1' after 2 ns, '0' after 5 ns;

  tick: process begin
    for i in 1 to 6 loop dn <= i; wait for 0 ns; end loop;
    wait for 1 ns;
  end process;
  ps: process (x'delayed(2 ns)'stable, x'delayed(2 ns)'quiet)
  begin
    report "s " & time'image(now) & " " & integer'image(dn mod 6) & " st=" & boolean'image(x'delayed(2 ns)'stable)
      & " qu=" & boolean'image(x'delayed(2 ns)'quiet);
  end process;
  u1: entity work.implicit_of_delayed_mon generic map ("u1", 1 ns) port map (x, y, z);
  blk: block
    signal w : bit := '0';
  begin
    w <= x;
    pw: process (w'delayed(1 ns)'stable)
    begin
      report "w " & time'image(now) & " " & integer'image(dn mod 6) & " st=" & boolean'image(w'delayed(1 ns)'stable);
    end process;
  end block;
  g: for i in 1 to 2 generate
    signal v : bit := '0';
  begin
    v <= x after i * 1 ns;
    pv: process (v'delayed(1 ns)'stable, v'delayed(1 ns)'quiet)
    begin
      report "v" & integer'image(i) & " " & time'image(now) & " " & integer'image(dn mod 6) & " st=" & boolean'image(v'delayed(1 ns)'stable)
        & " qu=" & boolean'image(v'delayed(1 ns)'quiet);
    end process;
  end generate;
end;
