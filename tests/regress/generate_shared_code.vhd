-- For-generates whose processes differ only by the generate parameter and
-- by the objects declared inside the generate: the parameter as an index
-- of signal and port arrays, in arithmetic, in 'IMAGE and report text, in
-- nested generates around a component instance, in signals declared in the
-- generate, over a downto range, under an if-generate, in process
-- variables' initial values and in wait times.
package gsc_types is
  type ints is array (natural range <>) of integer;
end gsc_types;

use work.gsc_types.all;
entity gsc_cell is
  generic (w : integer);
  port (a : in integer; y : out integer);
end gsc_cell;

architecture a of gsc_cell is
begin
  y <= a * w + 1;
end a;

use work.gsc_types.all;
entity gsc_row is
  port (v : in ints(0 to 3); o : out ints(0 to 3));
end gsc_row;

architecture a of gsc_row is
begin
  cols: for i in 0 to 3 generate
    o(i) <= v(3 - i) * (i + 1);
  end generate;
end a;

use work.gsc_types.all;
entity generate_shared_code is
end generate_shared_code;

architecture a of generate_shared_code is
  signal s : ints(0 to 7) := (others => 0);
  signal t : ints(7 downto 0) := (others => 0);
  signal u : ints(0 to 3) := (others => 0);
  signal acc : ints(1 to 4) := (others => 0);
  signal rv, ro : ints(0 to 3) := (others => 0);
  signal clk : bit := '0';
  component gsc_cell
    generic (w : integer);
    port (a : in integer; y : out integer);
  end component;
begin
  clk <= not clk after 5 ns when now < 60 ns;

  up: for i in 0 to 7 generate
    p: process
    begin
      s(i) <= i * i - 3;
      wait for 1 ns;
      report "up " & integer'image(i) & " s=" & integer'image(s(i)) & " sum=" & integer'image(s(i) + i * 1000);
      wait;
    end process;
  end generate;

  down: for i in 7 downto 0 generate
    signal local : integer := i + 100;
  begin
    local <= local + i after 2 ns when now < 9 ns else local;
    t(i) <= local;
    odd: if i mod 2 = 1 generate
      process (local)
      begin
        report "odd " & integer'image(i) & " local=" & integer'image(local);
      end process;
    end generate;
  end generate;

  outer: for i in 0 to 1 generate
    inner: for j in 0 to 1 generate
      for c : gsc_cell use entity work.gsc_cell(a);
      signal k : integer := 10 * i + j;
    begin
      c: gsc_cell generic map (w => i * 2 + j + 1) port map (a => k, y => u(i * 2 + j));
      process (u(i * 2 + j))
      begin
        report "cell " & integer'image(i) & "," & integer'image(j) & " y=" & integer'image(u(i * 2 + j));
      end process;
    end generate;
  end generate;

  count: for i in 1 to 4 generate
    process (clk)
      variable n : integer := i * 10;
    begin
      if clk = '1' then
        n := n + i;
        acc(i) <= n;
      end if;
    end process;
  end generate;

  timed: for i in 3 downto 1 generate
    process
    begin
      wait for i * 3 ns;
      report "timed " & integer'image(i) & " at " & time'image(now);
      wait;
    end process;
  end generate;

  row: entity work.gsc_row port map (v => rv, o => ro);
  rv <= (5, 6, 7, 8) after 4 ns;

  final: process
  begin
    wait for 70 ns;
    for k in 1 to 4 loop
      report "acc " & integer'image(k) & " = " & integer'image(acc(k));
    end loop;
    for k in 7 downto 0 loop
      report "t " & integer'image(k) & " = " & integer'image(t(k));
    end loop;
    for k in 0 to 3 loop
      report "ro " & integer'image(k) & " = " & integer'image(ro(k));
    end loop;
    wait;
  end process;
end a;

-- Processes of a for-generate with variables of their own, that wait on a
-- condition (the values it reads are kept over the wait).
entity gsc_waits is
end gsc_waits;

architecture a of gsc_waits is
  type ints is array (0 to 5) of integer;
  signal s, t : ints := (others => 0);
  signal go : bit := '0';
begin
  go <= '1' after 3 ns, '0' after 6 ns, '1' after 9 ns;
  s <= (1, 2, 3, 4, 5, 6) after 7 ns, (-1, 0, -1, 0, -1, 0) after 12 ns;
  g: for i in 0 to 5 generate
    process
      variable hist : ints := (others => i);
      variable k : integer := 0;
    begin
      wait until go = '1' and s(i) >= 0;
      k := k + 1;
      hist(k) := i * 10 + k;
      t(i) <= s(i) + i + k;
      wait for 0 ns;
      report "g " & integer'image(i) & " k=" & integer'image(k) & " h=" & integer'image(hist(k)) &
             " h0=" & integer'image(hist(0)) & " t=" & integer'image(t(i));
    end process;
  end generate;
end a;
