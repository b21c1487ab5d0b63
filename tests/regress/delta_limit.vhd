-- A zero-delay assignment that feeds itself keeps time from advancing: the
-- run ends with an error naming the time and the design halts.
entity delta_limit is
end delta_limit;

architecture rtl of delta_limit is
  signal go : boolean := false;
  signal s : bit := '0';
begin
  go <= true after 5 ns;

  feedback : process (go, s)
  begin
    if go then
      s <= not s;
    end if;
  end process;

  -- Delta cycles are counted per time: 9000 at 0 ns and 9000 at 1 ns are
  -- no loop.
  counting : process
  begin
    for t in 0 to 1 loop
      for n in 1 to 9000 loop
        wait for 0 ns;
      end loop;
      report "9000 delta cycles";
      wait for 1 ns;
    end loop;
    wait;
  end process;
end rtl;
