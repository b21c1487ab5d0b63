-- A process with a variable counter drives an integer and a bit signal;
-- a failing assertion halts the simulation.
entity counter is
end counter;

architecture rtl of counter is
  signal count : integer := 0;
  signal odd : bit := '0';
begin
  tick: process
    variable n : integer := 0;
  begin
    wait for 10 ns;
    n := n + 1;
    count <= n;
    if odd = '0' then
      odd <= '1';
    else
      odd <= '0';
    end if;
  end process;

  show: process
  begin
    wait until odd = '1';
    report "odd count";
    assert count < 7 report "count passed seven" severity failure;
  end process;
end rtl;
