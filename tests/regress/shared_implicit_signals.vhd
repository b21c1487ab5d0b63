-- Implicit signals of a shared body's in port and local signal whose time
-- argument reads the body's generic: each instance's 'DELAYED, 'STABLE and
-- 'QUIET wait for its own generic's time. Those without a time argument
-- too, and the toggles of 'TRANSACTION, counted by processes it wakes.
entity implicit_delay_cell is
  generic (t : time);
  port (i1 : in integer);
end implicit_delay_cell;

architecture a of implicit_delay_cell is
  signal l : integer := 0;
  -- Each process runs once at the start, then on each toggle.
  signal port_toggles, local_toggles : natural := 0;
  type times is array (1 to 5) of time;
  constant samples : times := (1500 ps, 2500 ps, 4500 ps, 6 ns, 7 ns);
begin
  l <= i1;
  port_count : process (i1'transaction) begin port_toggles <= port_toggles + 1; end process;
  local_count : process (l'transaction) begin local_toggles <= local_toggles + 1; end process;
  watch : process
  begin
    for k in samples'range loop
      wait for samples(k) - now;
      report implicit_delay_cell'path_name & " i1=" & integer'image(i1)
        & " delayed_t=" & integer'image(i1'delayed(t)) & " delayed=" & integer'image(i1'delayed)
        & " stable_t=" & boolean'image(i1'stable(t)) & " stable=" & boolean'image(i1'stable)
        & " quiet_t=" & boolean'image(i1'quiet(t)) & " quiet=" & boolean'image(i1'quiet)
        & " toggles=" & integer'image(port_toggles);
      report implicit_delay_cell'path_name & " l=" & integer'image(l)
        & " delayed_t=" & integer'image(l'delayed(t)) & " delayed=" & integer'image(l'delayed)
        & " stable_t=" & boolean'image(l'stable(t)) & " stable=" & boolean'image(l'stable)
        & " quiet_t=" & boolean'image(l'quiet(t)) & " quiet=" & boolean'image(l'quiet)
        & " toggles=" & integer'image(local_toggles);
    end loop;
    wait;
  end process;
end a;

entity shared_implicit_signals is
end shared_implicit_signals;

architecture t of shared_implicit_signals is
  signal s, r : integer := 0;
begin
  s <= 5 after 1 ns, 7 after 3 ns, 7 after 4200 ps;
  r <= 2 after 2 ns;
  u1 : entity work.implicit_delay_cell generic map (1 ns) port map (s);
  u2 : entity work.implicit_delay_cell generic map (2500 ps) port map (s);
  u3 : entity work.implicit_delay_cell generic map (1 ns) port map (r);
end t;
