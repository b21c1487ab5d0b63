-- 'EVENT, 'ACTIVE and 'LAST_EVENT of an in port of an unconstrained type whose
-- actual is a slice, and of its elements.
entity ev_namer is
  port (s : in bit_vector);
end entity;
architecture rtl of ev_namer is
begin
  process
  begin
    wait on s;
    report "event=" & boolean'image(s'event) & " el event=" & boolean'image(s(s'left)'event) & " last_event=" & time'image(s'last_event) & " active=" & boolean'image(s'active);
    wait for 100 ps;
    report "later event=" & boolean'image(s'event) & " last_event=" & time'image(s'last_event) & " el last_event=" & time'image(s(s'right)'last_event);
  end process;
end;
entity slice_port_events is end;
architecture bench of slice_port_events is
  signal a : bit_vector(3 downto 0) := "0000";
begin
  u : entity work.ev_namer port map (s => a(2 downto 1));
  process begin
    wait for 1 ns;
    a <= "0100";
    wait for 1 ns;
    a <= "0010";
    wait for 1 ns;
    a <= "1011";
    wait;
  end process;
end;
