-- A VITAL AND gate whose inputs pass through VitalWireDelay, called as
-- concurrent procedures in a block, before the gate's two paths: the wire
-- of a is left at its default (no delay), the wire of b is mapped to a
-- rise/fall pair, so its delay is chosen by transition at run time.
library ieee;
use ieee.std_logic_1164.all;
use ieee.vital_timing.all;
use ieee.vital_primitives.all;

entity vand2 is
  generic (tipd_a : VitalDelayType01 := VitalZeroDelay01;
           tipd_b : VitalDelayType01 := VitalZeroDelay01;
           tpd_a_y : VitalDelayType01 := (1 ns, 2 ns);
           tpd_b_y : VitalDelayType01 := (3 ns, 4 ns));
  port (a, b : in std_ulogic; y : out std_ulogic);
  attribute VITAL_LEVEL0 of vand2 : entity is true;
end vand2;

architecture vital of vand2 is
  attribute VITAL_LEVEL1 of vital : architecture is true;
  signal a_ipd, b_ipd : std_ulogic := 'X';
begin
  WireDelay : block
  begin
    VitalWireDelay(a_ipd, a, tipd_a);
    VitalWireDelay(b_ipd, b, tipd_b);
  end block;

  VITALBehavior : process (a_ipd, b_ipd)
    variable y_zd : std_ulogic := 'X';
    variable y_glitch : VitalGlitchDataType;
  begin
    y_zd := VitalAND2(a_ipd, b_ipd);
    VitalPathDelay01(OutSignal => y, GlitchData => y_glitch,
                     OutSignalName => "y", OutTemp => y_zd,
                     Paths => (0 => (a_ipd'last_event, tpd_a_y, TRUE),
                               1 => (b_ipd'last_event, tpd_b_y, TRUE)));
  end process;
end vital;

library ieee;
use ieee.std_logic_1164.all;

entity vital_wire is
end vital_wire;

architecture bench of vital_wire is
  signal a, b, y : std_ulogic := '0';
begin
  u1 : entity work.vand2 generic map (tipd_b => (10 ns, 20 ns))
                         port map (a => a, b => b, y => y);

  stimulus : process
  begin
    b <= '1';
    a <= '1' after 30 ns, '0' after 50 ns;
    wait for 70 ns;
    a <= '1';
    wait for 10 ns;
    b <= '0';
    wait;
  end process;

  watch : process (y)
  begin
    report "y = " & std_ulogic'image(y) & " at " & time'image(now);
  end process;
end bench;
