-- Implicit signals of a shared body's port and local signal: each
-- instance has its own 'DELAYED, 'STABLE, 'QUIET and 'TRANSACTION, of its
-- own actual or copy.
entity implicit_cell is
  port (i1 : in integer);
end implicit_cell;

architecture a of implicit_cell is
  signal l : integer := 0;
begin
  l <= i1 + 1;
  watch : process
    variable port_transactions, local_transactions : integer := 0;
    variable port_toggle, local_toggle : bit;
  begin
    port_toggle := i1'transaction;
    local_toggle := l'transaction;
    while now < 4500 ps loop
      wait on i1'transaction, l'transaction for 4500 ps - now;
      if i1'transaction /= port_toggle then port_transactions := port_transactions + 1; end if;
      if l'transaction /= local_toggle then local_transactions := local_transactions + 1; end if;
      port_toggle := i1'transaction;
      local_toggle := l'transaction;
    end loop;
    report implicit_cell'path_name & " i1=" & integer'image(i1)
      & " delayed=" & integer'image(i1'delayed(1 ns))
      & " l_delayed=" & integer'image(l'delayed(2 ns))
      & " stable=" & boolean'image(i1'stable(1 ns))
      & " quiet=" & boolean'image(i1'quiet(2 ns))
      & " l_stable=" & boolean'image(l'stable(2 ns))
      & " l_quiet=" & boolean'image(l'quiet)
      & " transactions=" & integer'image(port_transactions)
      & " l_transactions=" & integer'image(local_transactions);
    wait;
  end process;
end a;

entity shared_implicit is
end shared_implicit;

architecture t of shared_implicit is
  signal s, r : integer := 0;
begin
  s <= 5 after 1 ns, 7 after 3 ns, 7 after 4 ns;
  r <= 1 after 2 ns;
  u1 : entity work.implicit_cell port map (s);
  u2 : entity work.implicit_cell port map (r);
end t;
