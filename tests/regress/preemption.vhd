-- Inertial assignments remove the pending transactions that a new one
-- preempts; transport assignments keep the earlier ones.
entity preemption is
end preemption;

architecture rtl of preemption is
  signal inertial_s : integer := 0;
  signal transport_s : integer := 0;
begin
  stimulus: process
  begin
    inertial_s <= 1 after 10 ns;
    inertial_s <= 2 after 20 ns;
    transport_s <= transport 1 after 10 ns;
    transport_s <= transport 2 after 20 ns;
    wait for 30 ns;
    -- A later transport assignment deletes the transactions after it.
    transport_s <= transport 3 after 20 ns;
    transport_s <= transport 4 after 10 ns;
    -- A waveform of several elements.
    inertial_s <= 5 after 1 ns, 6 after 2 ns, 7 after 3 ns;
    wait;
  end process;

  inertial_watch: process
  begin
    wait on inertial_s;
    if inertial_s = 1 then
      report "inertial 1";
    elsif inertial_s = 2 then
      report "inertial 2";
    elsif inertial_s = 5 then
      report "inertial 5";
    elsif inertial_s = 6 then
      report "inertial 6";
    elsif inertial_s = 7 then
      report "inertial 7";
    end if;
  end process;

  transport_watch: process
  begin
    wait on transport_s;
    if transport_s = 1 then
      report "transport 1";
    elsif transport_s = 2 then
      report "transport 2";
    elsif transport_s = 3 then
      report "transport 3";
    elsif transport_s = 4 then
      report "transport 4";
    end if;
  end process;
end rtl;
