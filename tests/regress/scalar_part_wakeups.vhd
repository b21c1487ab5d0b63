-- Assignments to one scalar of a composite port (a record field, an
-- element of an array), in a unit and through a procedure's signal
-- parameter: processes waiting on the whole actual wake when only that
-- scalar changes, and see the whole signal's 'EVENT and 'ACTIVE.
package spw_types is
  type st is (idle, run, hold, done);
  type pair_t is record n : integer; v : bit_vector(3 downto 0); s : st; end record;
  procedure set_state(signal r : out pair_t; s : st);
end package;
package body spw_types is
  procedure set_state(signal r : out pair_t; s : st) is
  begin
    r.s <= s;
  end procedure;
end package body;

use work.spw_types.all;
entity spw_unit is
  port (r_in : in pair_t; r_out : out pair_t; w : out bit_vector(3 downto 0); p : out pair_t);
end entity;
architecture rtl of spw_unit is
begin
  process (r_in) begin
    r_out.n <= r_in.n + 1;
    r_out.v <= not r_in.v;
    r_out.s <= r_in.s;
    w(2) <= r_in.v(0);
    w(0) <= r_in.v(1);
    set_state(p, r_in.s);
  end process;
end architecture;

use work.spw_types.all;
entity scalar_part_wakeups is end;
architecture bench of scalar_part_wakeups is
  signal a, b, c : pair_t := (0, "0000", idle);
  signal w : bit_vector(3 downto 0) := "0000";
begin
  process begin
    a <= (1, "0011", run); wait for 10 ns;
    a <= (1, "0011", hold); wait for 10 ns;
    a <= (1, "0001", hold); wait for 10 ns;
    a <= (1, "0011", hold); wait;
  end process;
  u: entity work.spw_unit port map (r_in => a, r_out => b, w => w, p => c);
  process (b) begin
    report "b=" & integer'image(b.n) & " " & st'image(b.s) & " " & bit'image(b.v(3))
      & " event=" & boolean'image(b'event) & " active=" & boolean'image(b'active);
  end process;
  process (w) begin
    report "w=" & bit'image(w(3)) & bit'image(w(2)) & bit'image(w(1)) & bit'image(w(0));
  end process;
  process begin
    wait on c;
    report "c=" & st'image(c.s) & " event=" & boolean'image(c'event);
  end process;
end;
