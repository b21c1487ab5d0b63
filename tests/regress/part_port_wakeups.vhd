-- A unit drives out, inout and buffer ports whose actuals are parts of
-- unresolved signals (slices off the left end, record elements, slices of
-- slices); the bench waits on the whole signals, on parts, and reads their
-- attributes.
package ppw_types is
  type rec is record a : bit; b : bit_vector(1 downto 0); n : integer; end record;
end package;

entity ppw_unit is
  port (v : in bit_vector(1 downto 0);
        q : out bit_vector(1 downto 0);
        io : inout bit_vector(1 downto 0);
        bf : buffer bit_vector(1 downto 0);
        n : out integer);
end entity;
architecture rtl of ppw_unit is
begin
  q <= v after 1 ns;
  bf <= not v;
  n <= 10 * bit'pos(v(1)) + bit'pos(v(0)) after 2 ns;
  process (v) begin
    io <= v(0) & v(1);
  end process;
  process (io) begin
    report "unit io=" & bit'image(io(1)) & bit'image(io(0));
  end process;
end architecture;

use work.ppw_types.all;
entity part_port_wakeups is end;
architecture bench of part_port_wakeups is
  signal s : bit_vector(1 downto 0) := "00";
  signal r : rec := ('0', "00", 0);
  signal w : bit_vector(7 downto 0) := (others => '0');
  signal u : bit_vector(0 to 5) := (others => '0');
begin
  process begin
    s <= "01"; wait for 10 ns; s <= "10"; wait for 10 ns; s <= "11"; wait for 10 ns; s <= "11"; wait;
  end process;
  u1: entity work.ppw_unit port map (v => s, q => r.b, io => w(6 downto 1)(4 downto 3), bf => u(1 to 4)(2 to 3), n => r.n);
  process (r) begin
    report "r=" & bit'image(r.a) & bit'image(r.b(1)) & bit'image(r.b(0)) & integer'image(r.n)
      & " event=" & boolean'image(r'event) & " b'event=" & boolean'image(r.b'event);
  end process;
  process (w)
    variable last : bit_vector(7 downto 0);
  begin
    last := w'last_value;
    report "w=" & bit'image(w(5)) & bit'image(w(4)) & bit'image(w(3)) & bit'image(w(2))
      & " last=" & bit'image(last(4));
  end process;
  process (u(3)) begin
    report "u(3)=" & bit'image(u(3)) & " u=" & bit'image(u(1)) & bit'image(u(2)) & bit'image(u(3)) & bit'image(u(4));
  end process;
  process begin
    wait on u;
    report "u changed, active=" & boolean'image(u'active);
  end process;
  process begin
    wait on w(4 downto 3);
    report "w(4 downto 3) changed";
  end process;
  process begin
    wait until r.n = 11;
    report "r.n reached 11";
    wait;
  end process;
end;
