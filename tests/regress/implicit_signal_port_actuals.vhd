-- Ports whose actuals are implicit signals: each instance sees the implicit
-- signal ('DELAYED, 'STABLE, 'QUIET, 'TRANSACTION), not the signal it is
-- made from.
entity isp_bit is
  port (d : in bit);
end;
architecture a of isp_bit is
begin
  process (d)
  begin
    report isp_bit'path_name & " " & time'image(now) & " " & bit'image(d);
  end process;
end;

entity isp_bool is
  port (b : in boolean);
end;
architecture a of isp_bool is
begin
  process (b)
  begin
    report isp_bool'path_name & " " & time'image(now) & " " & boolean'image(b);
  end process;
end;

-- Counts the events of its port: the value of a 'TRANSACTION before its
-- first transaction is left to the implementation.
entity isp_events is
  port (t : in bit);
end;
architecture a of isp_events is
begin
  process (t)
    variable events : natural := 0;
  begin
    report isp_events'path_name & " " & time'image(now) & " " & integer'image(events);
    events := events + 1;
  end process;
end;

entity implicit_signal_port_actuals is end;
architecture a of implicit_signal_port_actuals is
  signal x : bit := '0';
  component isp_bit
    port (d : in bit);
  end component;
begin
  stim : process
  begin
    wait for 1 ns;
    x <= '1';
    wait for 4 ns;
    x <= '1';
    wait for 1 ns;
    x <= '0';
    wait;
  end process;
  delayed : entity work.isp_bit port map (d => x'delayed(1 ns));
  stable : entity work.isp_bool port map (b => x'stable(2 ns));
  quiet : entity work.isp_bool port map (b => x'quiet(2 ns));
  transaction : entity work.isp_events port map (t => x'transaction);
  component_delayed : isp_bit port map (d => x'delayed(3 ns));
  plain : entity work.isp_bit port map (d => x);
end;
