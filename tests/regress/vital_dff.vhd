-- A VITAL D flip-flop whose data input changes 1 ns before a rising clock
-- edge while the setup time is 2 ns. With the timing checks on, the check
-- reports the setup violation and the flip-flop stores 'X'; with the
-- generic TimingChecksOn false it reports nothing and stores the data.
library ieee;
use ieee.std_logic_1164.all;
use ieee.vital_timing.all;

entity vdff is
  generic (tsetup_d_clk_noedge_posedge : VitalDelayType := 2 ns;
           thold_d_clk_noedge_posedge : VitalDelayType := 1 ns;
           tpd_clk_q_posedge : VitalDelayType01 := (1 ns, 1 ns);
           TimingChecksOn : boolean := true;
           InstancePath : string := "*");
  port (d, clk : in std_ulogic; q : out std_ulogic);
  attribute VITAL_LEVEL0 of vdff : entity is true;
end vdff;

architecture vital of vdff is
  attribute VITAL_LEVEL1 of vital : architecture is true;
begin
  VITALBehavior : process (d, clk)
    variable tviol_d_clk : X01 := '0';
    variable tcheck_d_clk : VitalTimingDataType;
    variable q_zd : std_ulogic := '0';
  begin
    if TimingChecksOn then
      VitalSetupHoldCheck(Violation => tviol_d_clk, TimingData => tcheck_d_clk,
                          TestSignal => d, TestSignalName => "d",
                          RefSignal => clk, RefSignalName => "clk",
                          SetupHigh => tsetup_d_clk_noedge_posedge,
                          SetupLow => tsetup_d_clk_noedge_posedge,
                          HoldHigh => thold_d_clk_noedge_posedge,
                          HoldLow => thold_d_clk_noedge_posedge,
                          CheckEnabled => true, RefTransition => '/',
                          HeaderMsg => InstancePath & "/vdff",
                          XOn => true, MsgOn => true, MsgSeverity => warning);
    end if;
    if clk'event and clk = '1' then
      if tviol_d_clk = 'X' then
        q_zd := 'X';
      else
        q_zd := d;
      end if;
    end if;
    q <= q_zd after tpd_clk_q_posedge(tr01);
  end process;
end vital;

library ieee;
use ieee.std_logic_1164.all;

entity vital_dff_bench is
  generic (checks : boolean := true);
end vital_dff_bench;

architecture bench of vital_dff_bench is
  component vdff
    generic (TimingChecksOn : boolean := true; InstancePath : string := "*");
    port (d, clk : in std_ulogic; q : out std_ulogic);
  end component;
  signal d, clk, q : std_ulogic := '0';
begin
  u : vdff generic map (TimingChecksOn => checks)
           port map (d => d, clk => clk, q => q);

  stimulus : process
  begin
    -- A clean capture of '1': data stable 5 ns before the edge at 10 ns.
    d <= '1' after 5 ns;
    clk <= '1' after 10 ns, '0' after 15 ns;
    wait for 20 ns;
    -- Data falls at 29 ns, 1 ns before the edge at 30 ns.
    d <= '0' after 9 ns;
    clk <= '1' after 10 ns, '0' after 15 ns;
    wait;
  end process;

  watch : process (q)
  begin
    report "q = " & std_ulogic'image(q) & " at " & time'image(now);
  end process;
end bench;

-- The same bench with the flip-flop's timing checks turned off.
entity vital_dff_unchecked is
end vital_dff_unchecked;

architecture bench of vital_dff_unchecked is
  component vital_dff_bench
    generic (checks : boolean);
  end component;
begin
  b : vital_dff_bench generic map (checks => false);
end bench;

entity vital_dff_checked is
end vital_dff_checked;

architecture bench of vital_dff_checked is
  component vital_dff_bench
    generic (checks : boolean);
  end component;
begin
  b : vital_dff_bench generic map (checks => true);
end bench;
