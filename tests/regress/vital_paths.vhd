-- VITAL cells whose output is scheduled by VitalPathDelay01 or
-- VitalPathDelay01Z after the delay of the path from the input that
-- changed: a buffer and an inverter with a rise/fall pair, each left at
-- its default and mapped by the instance, and a three-state buffer whose
-- enable path has six delays, mapped. The buffer's default pair holds
-- equal times (one delay for both edges); every other pair is chosen by
-- transition at run time. A pulse of 1 ns at the end is a glitch on the
-- outputs whose delays are longer.
library ieee;
use ieee.std_logic_1164.all;
use ieee.vital_timing.all;

entity vbuf is
  generic (tpd_a_y : VitalDelayType01 := (1 ns, 1 ns));
  port (a : in std_ulogic; y : out std_ulogic);
  attribute VITAL_LEVEL0 of vbuf : entity is true;
end vbuf;

architecture vital of vbuf is
  attribute VITAL_LEVEL1 of vital : architecture is true;
begin
  VITALBehavior : process (a)
    variable y_zd : std_ulogic := 'X';
    variable y_glitch : VitalGlitchDataType;
  begin
    y_zd := To_X01(a);
    VitalPathDelay01(OutSignal => y, GlitchData => y_glitch,
                     OutSignalName => "y", OutTemp => y_zd,
                     Paths => (0 => (a'last_event, tpd_a_y, TRUE)));
  end process;
end vital;

library ieee;
use ieee.std_logic_1164.all;
use ieee.vital_timing.all;

entity vinv is
  generic (tpd_a_y : VitalDelayType01 := (2 ns, 5 ns));
  port (a : in std_ulogic; y : out std_ulogic);
  attribute VITAL_LEVEL0 of vinv : entity is true;
end vinv;

architecture vital of vinv is
  attribute VITAL_LEVEL1 of vital : architecture is true;
begin
  VITALBehavior : process (a)
    variable y_zd : std_ulogic := 'X';
    variable y_glitch : VitalGlitchDataType;
  begin
    y_zd := not To_X01(a);
    VitalPathDelay01(OutSignal => y, GlitchData => y_glitch,
                     OutSignalName => "y", OutTemp => y_zd,
                     Paths => (0 => (a'last_event, tpd_a_y, TRUE)));
  end process;
end vital;

library ieee;
use ieee.std_logic_1164.all;
use ieee.vital_timing.all;
use ieee.vital_primitives.all;

entity vtri is
  generic (tpd_a_y : VitalDelayType01Z := (1 ns, 2 ns, 3 ns, 4 ns, 5 ns, 6 ns);
           tpd_e_y : VitalDelayType01Z := (1 ns, 2 ns, 3 ns, 4 ns, 5 ns, 6 ns));
  port (a, e : in std_ulogic; y : out std_ulogic);
  attribute VITAL_LEVEL0 of vtri : entity is true;
end vtri;

architecture vital of vtri is
  attribute VITAL_LEVEL1 of vital : architecture is true;
begin
  VITALBehavior : process (a, e)
    variable y_zd : std_ulogic := 'X';
    variable y_glitch : VitalGlitchDataType;
  begin
    y_zd := VitalBUFIF1(a, e);
    VitalPathDelay01Z(OutSignal => y, GlitchData => y_glitch,
                      OutSignalName => "y", OutTemp => y_zd,
                      Paths => (0 => (a'last_event, tpd_a_y, TRUE),
                                1 => (e'last_event, tpd_e_y, TRUE)));
  end process;
end vital;

library ieee;
use ieee.std_logic_1164.all;

entity vital_paths is
end vital_paths;

architecture bench of vital_paths is
  signal a, e : std_ulogic := '0';
  signal buf_open, buf_mapped, inv_open, inv_mapped, tri : std_ulogic;
begin
  u1 : entity work.vbuf port map (a => a, y => buf_open);
  u2 : entity work.vbuf generic map (tpd_a_y => (3 ns, 4 ns))
                        port map (a => a, y => buf_mapped);
  u3 : entity work.vinv port map (a => a, y => inv_open);
  u4 : entity work.vinv generic map (tpd_a_y => (6 ns, 7 ns))
                        port map (a => a, y => inv_mapped);
  u5 : entity work.vtri generic map (tpd_e_y => (10 ns, 20 ns, 30 ns, 40 ns, 50 ns, 60 ns))
                        port map (a => a, e => e, y => tri);

  stimulus : process
  begin
    a <= '1' after 10 ns, '0' after 30 ns;
    e <= '1' after 40 ns, '0' after 150 ns;
    wait for 100 ns;
    a <= '1';
    wait for 120 ns;
    a <= '0', '1' after 1 ns;
    wait;
  end process;

  watch : process (buf_open, buf_mapped, inv_open, inv_mapped, tri)
  begin
    report "buf " & std_ulogic'image(buf_open) & std_ulogic'image(buf_mapped) &
           " inv " & std_ulogic'image(inv_open) & std_ulogic'image(inv_mapped) &
           " tri " & std_ulogic'image(tri) & " at " & time'image(now);
  end process;
end bench;
