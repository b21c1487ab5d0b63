-- A resolved integer signal whose resolution function sums its drivers:
-- without an initial value every driver starts at integer'left, so the
-- first resolution overflows (rov_init); with one, a later sum past
-- integer'high overflows after the values before it were seen (rov_late).
-- Every elaboration mode stops the run with the same error.
package rov_pkg is
  type int_vec is array (natural range <>) of integer;
  function rsum(v : int_vec) return integer;
  subtype rint is rsum integer;
end package;
package body rov_pkg is
  function rsum(v : int_vec) return integer is
    variable s : integer := 0;
  begin
    for i in v'range loop
      s := s + v(i);
    end loop;
    return s;
  end function;
end package body;

use work.rov_pkg.all;
entity rov_init is
end entity;
architecture a of rov_init is
  signal rs : rint;
begin
  d0: process begin wait for 2 ns; rs <= 5; wait; end process;
  d1: process begin wait for 3 ns; rs <= 7; wait; end process;
  rr: process (rs) begin report "rs=" & integer'image(rs); end process;
end architecture;

use work.rov_pkg.all;
entity rov_late is
end entity;
architecture a of rov_late is
  signal rs : rint := 0;
begin
  d0: process begin wait for 2 ns; rs <= integer'high - 3; wait; end process;
  d1: process begin wait for 3 ns; rs <= 3; wait for 1 ns; rs <= 4; wait; end process;
  rr: process (rs) begin report "rs=" & integer'image(rs); end process;
end architecture;
