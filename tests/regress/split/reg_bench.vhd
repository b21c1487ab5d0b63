-- Two instances of an entity whose architecture was analysed from another
-- design file: a component bound by default and an entity instance.
entity reg_bench is end;
architecture a of reg_bench is
  component reg is
    generic (delay : time := 5 ns);
    port (d : in bit; q : out bit);
  end component;
  signal d, q1, q2 : bit;
begin
  u1 : reg port map (d => d, q => q1);
  u2 : entity work.reg(behav) generic map (delay => 1 ns) port map (d => d, q => q2);
  process
  begin
    d <= '1';
    wait for 5 ns;
    report "at 5 ns: q1 = " & bit'image(q1) & ", q2 = " & bit'image(q2);
    wait for 10 ns;
    report "at 15 ns: q1 = " & bit'image(q1) & ", q2 = " & bit'image(q2);
    wait;
  end process;
end;
