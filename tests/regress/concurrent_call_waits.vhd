-- Concurrent procedure calls whose procedures wait: the process made for
-- the call runs the procedure, then waits on the signals of its in and
-- inout actuals, and runs it again.
package call_pkg is
  procedure count_edges (signal c : in bit; constant name : in string);
end package;
package body call_pkg is
  procedure count_edges (signal c : in bit; constant name : in string) is
  begin
    for i in 1 to 2 loop
      wait until c = '1';
      report name & " edge " & integer'image(i) & " at " & time'image(now);
    end loop;
  end procedure;
end package body;

use work.call_pkg.all;
entity concurrent_call_waits is
end entity;
architecture a of concurrent_call_waits is
  signal clk : bit := '0';
  signal v : bit_vector(1 downto 0) := "00";
  signal done : boolean := false;
  procedure watch (signal c : in bit) is
  begin
    wait until c = '1';
    report "watch saw clk rise at " & time'image(now);
  end procedure;
  procedure timed (signal c : in bit; signal d : inout boolean) is
  begin
    wait for 3 ns;
    report "timed at " & time'image(now) & " clk=" & bit'image(c);
  end procedure;
  procedure plain (signal x : in bit_vector) is
  begin
    report "plain at " & time'image(now) & " v=" & bit'image(x(1)) & bit'image(x(0));
  end procedure;
  procedure once is
  begin
    report "once at " & time'image(now);
    wait for 2 ns;
    report "once again at " & time'image(now);
  end procedure;
begin
  clk <= not clk after 5 ns when now < 40 ns else clk;
  v <= "01" after 7 ns, "11" after 12 ns;
  w : watch(clk);
  e : count_edges(clk, "e");
  t : timed(clk, done);
  p : plain(v);
  element : watch(v(1));
  o : once;
  g : for i in 0 to 1 generate
    gw : watch(v(i));
  end generate;
end architecture;
