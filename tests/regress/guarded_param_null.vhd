-- Null transactions through signal parameters: a procedure that assigns
-- null to its formal turns the calling process's driver of the guarded
-- actual off, and a later assignment through a formal (directly or from a
-- nested call) turns it on again, for kinds bus and register.
library ieee;
use ieee.std_logic_1164.all;
entity guarded_param_null is
end entity;

architecture a of guarded_param_null is
  signal s : std_logic bus := 'Z';
  signal r : std_logic register := '0';
  procedure drive(signal o : out std_logic; x : std_logic) is
  begin
    o <= x;
  end procedure;
  procedure release(signal o : out std_logic) is
  begin
    o <= null;
  end procedure;
  procedure release_later(signal o : out std_logic) is
  begin
    o <= null after 1 ns;
  end procedure;
  procedure drive_twice(signal o : out std_logic; x : std_logic) is
  begin
    drive(o, x);
  end procedure;
begin
  p1 : process
  begin
    drive(s, '1');
    drive(r, '1');
    wait for 2 ns;
    release(s);
    release(r);
    wait for 3 ns;
    drive(s, '0');
    wait for 3 ns;
    release_later(s);
    wait for 3 ns;
    drive_twice(s, '1');
    drive_twice(r, '0');
    wait;
  end process;
  p2 : process
  begin
    s <= 'H';
    wait for 15 ns;
    s <= null;
    wait;
  end process;
  mon : process (s, r)
  begin
    report time'image(now) & " s=" & std_logic'image(s) & " r=" & std_logic'image(r);
  end process;
end architecture;
