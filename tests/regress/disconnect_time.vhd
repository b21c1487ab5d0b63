-- A guarded assignment whose guard turns false disconnects its driver
-- after the disconnection time of its target: given by name, by `others`
-- and by `all`, zero and non-zero, to signals of kinds bus and register; a
-- guarded signal that no disconnect statement names disconnects at once.
library ieee; use ieee.std_logic_1164.all;
entity disconnect_time is end disconnect_time;
architecture a of disconnect_time is
  signal en, hold : std_logic := '0';
  signal gk, gd, gz : std_logic bus;
  signal r_seen, gb_seen, ga_seen : std_logic;
  disconnect gd : std_logic after 3 ns;
  disconnect gz : std_logic after 0 ns;
begin
  b1 : block (en = '1')
  begin
    gk <= guarded '1';
    gd <= guarded '1';
    gz <= guarded '1';
  end block b1;
  named_then_others : block
    signal r : std_logic register := '0';
    signal gb : std_logic bus;
    disconnect r : std_logic after 1 ns;
    disconnect others : std_logic after 2 ns;
  begin
    ba : block (en = '1') begin r <= guarded '1'; gb <= guarded '1'; end block;
    bb : block (hold = '1') begin r <= guarded '0'; end block;
    r_seen <= r;
    gb_seen <= gb;
  end block named_then_others;
  every_one : block
    signal ga : std_logic bus;
    disconnect all : std_logic after 4 ns;
  begin
    ba : block (en = '1') begin ga <= guarded '1'; end block;
    ga_seen <= ga;
  end block every_one;
  process begin
    hold <= '1';
    wait for 4 ns;
    en <= '1';
    wait for 1 ns;
    en <= '0';
    wait;
  end process;
  process begin
    for i in 1 to 20 loop
      wait for 500 ps;
      report "gk=" & std_logic'image(gk) & " gd=" & std_logic'image(gd) & " gz=" & std_logic'image(gz) & " r=" & std_logic'image(r_seen) & " gb=" & std_logic'image(gb_seen) & " ga=" & std_logic'image(ga_seen);
    end loop;
    wait;
  end process;
end a;
