-- 'STABLE, 'QUIET and 'TRANSACTION of 'STABLE, 'QUIET and 'TRANSACTION
-- change in the cycle where their prefix changes, of a signal and of an in
-- port. dn counts the delta cycles of each nanosecond.
entity implicit_of_implicit_mon is
  generic (tag : string);
  port (x : in bit);
end;
architecture rtl of implicit_of_implicit_mon is
  signal dn : integer := 0;
begin
  tick: process begin
    for i in 1 to 6 loop dn <= i; wait for 0 ns; end loop;
    wait for 1 ns;
  end process;
  tr: process begin
    wait for 1 fs;
    loop
      wait on x'stable'transaction, x'quiet(1 ns)'transaction, x'transaction'transaction;
      report tag & " " & time'image(now) & " " & integer'image(dn mod 6) & " tr "
        & boolean'image(x'stable'transaction'event) & " " & boolean'image(x'quiet(1 ns)'transaction'event)
        & " " & boolean'image(x'transaction'transaction'event);
    end loop;
  end process;
  st: process (x'stable'stable, x'quiet(1 ns)'quiet, x'transaction'quiet, x'stable(1 ns)'stable(2 ns))
  begin
    report tag & " " & time'image(now) & " " & integer'image(dn mod 6) & " ss=" & boolean'image(x'stable'stable)
      & " qq=" & boolean'image(x'quiet(1 ns)'quiet) & " tq=" & boolean'image(x'transaction'quiet)
      & " s1s2=" & boolean'image(x'stable(1 ns)'stable(2 ns));
  end process;
end;

entity implicit_of_implicit is end;
architecture a of implicit_of_implicit is
  signal x : bit := '0';
begin
  x <= '1' after 2 ns, '0' after 6 ns, '0' after 8 ns;
  sig: entity work.implicit_of_implicit_mon generic map ("sig") port map (x);
  blk: block
    signal y : bit := '0';
    signal dn : integer := 0;
  begin
    y <= x;
    tick: process begin
      for i in 1 to 6 loop dn <= i; wait for 0 ns; end loop;
      wait for 1 ns;
    end process;
    st: process (y'stable'stable, y'quiet(1 ns)'quiet, y'transaction'quiet)
    begin
      report "blk " & time'image(now) & " " & integer'image(dn mod 6) & " ss=" & boolean'image(y'stable'stable)
        & " qq=" & boolean'image(y'quiet(1 ns)'quiet) & " tq=" & boolean'image(y'transaction'quiet);
    end process;
  end block;
end;
