-- The implicit signals 'STABLE, 'QUIET, 'TRANSACTION and 'DELAYED: their
-- timelines, with events at time 0, and 'DELAYED of a vector.
entity attr_implicit is end;
architecture t of attr_implicit is
  signal s : bit := '0';
  signal n : integer := 0;
  signal d : bit_vector(0 to 3) := "0110";
begin
  stim : process
  begin
    s <= '1';
    wait for 4 ns;
    s <= '0';
    wait for 20 ns;
    n <= 1;
    wait for 3 ns;
    n <= 1;
    wait;
  end process;
  watch : process
  begin
    wait on s'stable(10 ns), n'quiet(2 ns), n'transaction, s'delayed(5 ns);
    report time'image(now) & " stable=" & boolean'image(s'stable(10 ns)) & " quiet=" & boolean'image(n'quiet(2 ns))
      & " tr=" & bit'image(n'transaction) & " delayed=" & bit'image(s'delayed(5 ns));
  end process;
  vector : process
  begin
    report integer'image(d'delayed(2 ns)'length) & " " & boolean'image(d'delayed(2 ns) = "0110");
    wait;
  end process;
end;
