-- A clock and a counter process of integers and bits, with reports: a
-- design the whole chain simulates.
entity ticker is
end ticker;

architecture rtl of ticker is
  signal clk : bit := '0';
  signal count : integer := 0;
begin
  clock: process
  begin
    wait for 5 ns;
    clk <= not clk;
  end process;

  counting: process
    variable n : integer := 0;
  begin
    wait until clk = '1';
    n := n + 1;
    count <= n;
    if n mod 2 = 0 then
      report "even tick";
    else
      report "odd tick";
    end if;
    assert n < 100 report "ran too long" severity failure;
  end process;
end rtl;
