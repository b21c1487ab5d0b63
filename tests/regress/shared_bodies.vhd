-- Two instances of one body shared under brisken -D1 -fn: each toggles its own
-- output at the period its generic gives, counts in a variable and keeps a
-- signal of its own (one initialised from its generic), and names its own
-- place in messages and in path and instance names. u2's enable port is
-- mapped to an expression.
entity toggler is
  generic (period : time := 10 ns; tag : integer := 0);
  port (q : out bit; enable : in bit);
end toggler;

architecture rtl of toggler is
  signal state : bit := '0';
  signal base : integer := tag * 100;
begin
  ticker : process
    variable count : integer := 0;
  begin
    wait for period;
    if enable = '1' then
      count := count + 1;
      state <= not state;
    end if;
    wait for 0 ns;
    report "tick " & integer'image(base + count) & " " & count'path_name & " " & state'instance_name;
  end process;
  q <= state;
  assert state = '0' or tag /= 2 report "second instance high" severity note;
end rtl;

entity shared_bodies is
end shared_bodies;

architecture top of shared_bodies is
  component toggler
    generic (period : time := 10 ns; tag : integer := 0);
    port (q : out bit; enable : in bit);
  end component;
  for all : toggler use entity work.toggler(rtl);
  signal q1, q2 : bit;
  signal on1 : bit := '1';
begin
  u1 : toggler generic map (period => 10 ns, tag => 1) port map (q => q1, enable => on1);
  u2 : toggler generic map (period => 15 ns, tag => 2) port map (q => q2, enable => '1');
  on1 <= '0' after 25 ns;
  show : process (q1, q2)
  begin
    report "q1 " & bit'image(q1) & " q2 " & bit'image(q2);
  end process;
end top;
