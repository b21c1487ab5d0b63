-- Processes with loops over whole types, a case on an integer, and every
-- form of wait statement.
entity loops_top is
end entity;

architecture rtl of loops_top is
  signal clk : bit;
  signal sel : integer;
begin
  counter : process
    variable count : integer := 0;
    variable kind : integer;
  begin
    for c in character loop
      count := count + 1;
    end loop;
    for i in integer'high - 2 to integer'high loop
      count := count + 1;
    end loop;
    case sel is
      when 0 => kind := 1;
      when 1 to 5 => kind := 2;
      when others => kind := 3;
    end case;
    wait on clk;
    wait until clk = '1';
    wait for 10 ns;
    wait until clk = '1' for 5 ns;
    wait;
  end process;

  clock : process (clk)
  begin
    if clk = '1' then
      null;
    elsif clk = '0' then
      null;
    end if;
  end process;

  assert sel /= 7;
end architecture;
