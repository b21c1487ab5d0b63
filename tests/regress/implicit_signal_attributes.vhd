-- 'EVENT, 'ACTIVE, 'LAST_EVENT, 'LAST_ACTIVE and 'LAST_VALUE of the implicit
-- signals 'DELAYED(T), 'STABLE(T), 'QUIET(T) and 'TRANSACTION of a scalar and
-- of a vector signal: read in processes woken by them, in concurrent
-- procedure calls, and through in ports whose actuals are the implicit
-- signals. The values of 'TRANSACTION are compared, not shown: its initial
-- value is the simulator's choice.
package implicit_show is
  function image(v : bit_vector) return string;
  procedure show(tag : string; ev, ac : boolean; le, la : time; lv : string);
end package;

package body implicit_show is
  function image(v : bit_vector) return string is
    variable r : string(1 to v'length);
    variable k : integer := 1;
  begin
    for i in v'range loop
      r(k) := bit'image(v(i))(2);
      k := k + 1;
    end loop;
    return r;
  end function;

  procedure show(tag : string; ev, ac : boolean; le, la : time; lv : string) is
  begin
    report tag & " ev=" & boolean'image(ev) & " ac=" & boolean'image(ac) &
      " le=" & time'image(le) & " la=" & time'image(la) & " lv=" & lv;
  end procedure;
end package body;

use work.implicit_show.all;

entity implicit_probe is
  port (d : in integer; st : in boolean; qu : in boolean; tr : in bit;
        dv : in bit_vector(3 downto 0));
end entity;

architecture a of implicit_probe is
begin
  show("port d", d'event, d'active,
       d'last_event, d'last_active, integer'image(d'last_value));
  show("port st", st'event, st'active,
       st'last_event, st'last_active, boolean'image(st'last_value));
  show("port qu", qu'event, qu'active,
       qu'last_event, qu'last_active, boolean'image(qu'last_value));
  show("port tr", tr'event, tr'active,
       tr'last_event, tr'last_active, boolean'image(tr'last_value = tr));
  show("port dv", dv'event, dv'active,
       dv'last_event, dv'last_active, image(dv'last_value));
end architecture;

use work.implicit_show.all;

entity implicit_signal_attributes is
end entity;

architecture a of implicit_signal_attributes is
  signal s : integer := 0;
  signal v : bit_vector(3 downto 0) := "0000";
begin
  stimulus : process
  begin
    s <= 1;
    v <= "0001";
    wait for 5 ns;
    s <= 4;
    v <= "1001";
    wait for 0 ns;
    s <= 1;
    v <= "0001";
    wait for 3 ns;
    s <= 1;
    v <= "0001";
    wait for 4 ns;
    s <= 2;
    v <= "0011";
    wait for 1 ns;
    s <= 3;
    v(2) <= '1';
    wait;
  end process;

  -- In a process woken by each implicit signal.
  delayed_scalar : process
  begin
    wait on s'delayed(1 ns);
    show("proc d", s'delayed(1 ns)'event, s'delayed(1 ns)'active,
         s'delayed(1 ns)'last_event, s'delayed(1 ns)'last_active, integer'image(s'delayed(1 ns)'last_value));
  end process;

  stable_scalar : process
  begin
    wait on s'stable(2 ns);
    show("proc st", s'stable(2 ns)'event, s'stable(2 ns)'active,
         s'stable(2 ns)'last_event, s'stable(2 ns)'last_active, boolean'image(s'stable(2 ns)'last_value));
  end process;

  quiet_transaction_scalar : process
  begin
    wait on s'quiet(2 ns), s'transaction;
    show("proc qu", s'quiet(2 ns)'event, s'quiet(2 ns)'active,
         s'quiet(2 ns)'last_event, s'quiet(2 ns)'last_active, boolean'image(s'quiet(2 ns)'last_value));
    show("proc tr", s'transaction'event, s'transaction'active,
         s'transaction'last_event, s'transaction'last_active, boolean'image(s'transaction'last_value = s'transaction));
  end process;

  vector : process
  begin
    wait on v'delayed(1 ns), v'stable(2 ns), v'quiet(1 ns), v'transaction;
    show("proc dv", v'delayed(1 ns)'event, v'delayed(1 ns)'active,
         v'delayed(1 ns)'last_event, v'delayed(1 ns)'last_active, image(v'delayed(1 ns)'last_value));
    show("proc sv", v'stable(2 ns)'event, v'stable(2 ns)'active,
         v'stable(2 ns)'last_event, v'stable(2 ns)'last_active, boolean'image(v'stable(2 ns)'last_value));
    show("proc qv", v'quiet(1 ns)'event, v'quiet(1 ns)'active,
         v'quiet(1 ns)'last_event, v'quiet(1 ns)'last_active, boolean'image(v'quiet(1 ns)'last_value));
    show("proc tv", v'transaction'event, v'transaction'active,
         v'transaction'last_event, v'transaction'last_active, boolean'image(v'transaction'last_value = v'transaction));
  end process;

  -- In concurrent procedure calls, resumed by the signals they read.
  show("conc d", s'delayed(2 ns)'event, s'delayed(2 ns)'active,
       s'delayed(2 ns)'last_event, s'delayed(2 ns)'last_active, integer'image(s'delayed(2 ns)'last_value));
  show("conc st", s'stable(1 ns)'event, s'stable(1 ns)'active,
       s'stable(1 ns)'last_event, s'stable(1 ns)'last_active, boolean'image(s'stable(1 ns)'last_value));
  show("conc qv", v'quiet(1 ns)'event, v'quiet(1 ns)'active,
       v'quiet(1 ns)'last_event, v'quiet(1 ns)'last_active, boolean'image(v'quiet(1 ns)'last_value));
  show("conc dv", v'delayed(2 ns)'event, v'delayed(2 ns)'active,
       v'delayed(2 ns)'last_event, v'delayed(2 ns)'last_active, image(v'delayed(2 ns)'last_value));

  -- Through in ports whose actuals are the implicit signals.
  probe : entity work.implicit_probe
    port map (d => s'delayed(1 ns), st => s'stable(2 ns), qu => s'quiet(2 ns),
              tr => s'transaction, dv => v'delayed(1 ns));
end architecture;
