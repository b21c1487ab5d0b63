-- Waveforms whose later delays are known only when the assignment runs:
-- constant parameters of procedures (called from a process and from a
-- concurrent call), a variable, a signal and an expression of them, on
-- scalar, vector and record targets, inertial and transport.
package wave_pkg is
  type pair is record
    a : integer;
    b : bit;
  end record;
  procedure pulse (signal o : out bit; constant w : in time);
  procedure pulses (signal o : out bit_vector; constant w1, w2 : in time);
  procedure pair_wave (signal o : out pair; constant w : in time);
end package;
package body wave_pkg is
  procedure pulse (signal o : out bit; constant w : in time) is
  begin
    o <= '1', '0' after w;
  end procedure;
  procedure pulses (signal o : out bit_vector; constant w1, w2 : in time) is
  begin
    o <= transport "01" after 1 ns, "10" after w1, "11" after w1 + w2;
  end procedure;
  procedure pair_wave (signal o : out pair; constant w : in time) is
  begin
    o <= (1, '1'), (2, '0') after w;
  end procedure;
end package body;

use work.wave_pkg.all;
entity wave_delay_operands is
end entity;
architecture a of wave_delay_operands is
  signal s1, s2, s3, s4 : bit;
  signal v : bit_vector(1 downto 0);
  signal r : pair := (0, '0');
  signal width : time := 4 ns;
  procedure local_pulse (signal o : out bit; w : time) is
  begin
    o <= '1' after 1 ns, '0' after w;
  end procedure;
begin
  drive : process is
    variable d : time := 3 ns;
  begin
    pulse(s1, 5 ns);
    local_pulse(s2, 2 ns);
    pulses(v, 3 ns, 2 ns);
    pair_wave(r, 6 ns);
    s3 <= '1', '0' after d, '1' after d + width;
    wait;
  end process;
  concurrent : pulse(s4, 7 ns);
  watch : process (s1, s2, s3, s4, v, r) is
  begin
    report time'image(now) & " " & bit'image(s1) & bit'image(s2) & bit'image(s3) & bit'image(s4) & " v=" & bit'image(v(1)) & bit'image(v(0)) & " r=" & integer'image(r.a) & bit'image(r.b);
  end process;
end architecture;

-- A later delay that is not after the one before it stops the run when the
-- assignment runs.
entity wave_delay_order is
end entity;
architecture a of wave_delay_order is
  signal s : bit;
  procedure pulse (signal o : out bit; constant w : in time) is
  begin
    o <= '1', '0' after w;
  end procedure;
begin
  process is
  begin
    pulse(s, 2 ns);
    report "first call";
    pulse(s, 0 ns);
    report "FAILED: a waveform out of order ran";
    wait;
  end process;
end architecture;
