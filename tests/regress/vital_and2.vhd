-- A VITAL AND gate: the output value from a truth table, scheduled after
-- the rise or fall delay of the path from a. Its propagation delays
-- default to 1 ns; an SDF file can annotate other values onto tpd_a_y and
-- tpd_b_y.
library ieee;
use ieee.std_logic_1164.all;
use ieee.vital_timing.all;
use ieee.vital_primitives.all;

entity and2 is
  generic (tipd_a : VitalDelayType01 := VitalZeroDelay01;
           tipd_b : VitalDelayType01 := VitalZeroDelay01;
           tpd_a_y : VitalDelayType01 := (1 ns, 1 ns);
           tpd_b_y : VitalDelayType01 := (1 ns, 1 ns));
  port (a, b : in std_ulogic; y : out std_ulogic);
  attribute VITAL_LEVEL0 of and2 : entity is true;
end and2;

architecture vital of and2 is
  attribute VITAL_LEVEL1 of vital : architecture is true;
  signal a_ipd, b_ipd : std_ulogic := 'X';
  constant and_table : VitalTruthTableType(0 to 2, 0 to 2) := (
    ('0', '-', '0'),
    ('-', '0', '0'),
    ('1', '1', '1'));
begin
  a_ipd <= a;
  b_ipd <= b;

  VITALBehavior : process (a_ipd, b_ipd)
    variable y_zd : std_ulogic := 'X';
  begin
    y_zd := VitalTruthTable(and_table, std_logic_vector'(a_ipd, b_ipd));
    if y_zd = '1' then
      y <= y_zd after tpd_a_y(tr01);
    else
      y <= y_zd after tpd_a_y(tr10);
    end if;
  end process;
end vital;

library ieee;
use ieee.std_logic_1164.all;
use ieee.vital_timing.all;

entity vital_and2_bench is
end vital_and2_bench;

architecture bench of vital_and2_bench is
  component and2
    generic (tipd_a, tipd_b, tpd_a_y, tpd_b_y : VitalDelayType01 := (1 ns, 1 ns));
    port (a, b : in std_ulogic; y : out std_ulogic);
  end component;
  signal a, b, y : std_ulogic := '0';
begin
  u1 : and2 generic map (tipd_a => VitalZeroDelay01, tipd_b => VitalZeroDelay01)
            port map (a => a, b => b, y => y);

  stimulus : process
  begin
    b <= '1';
    a <= '1' after 10 ns, '0' after 30 ns;
    wait for 50 ns;
    b <= '0';
    wait;
  end process;

  watch : process (y)
  begin
    report "y = " & std_ulogic'image(y) & " at " & time'image(now);
  end process;
end bench;
