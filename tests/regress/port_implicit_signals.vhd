-- 'STABLE, 'QUIET and 'TRANSACTION of an in port follow the events and
-- transactions of the signal associated with it.
entity port_implicit_unit is
  port (b : in bit);
end entity;
architecture rtl of port_implicit_unit is
  signal tx : bit;
begin
  tx <= b'transaction;
  q: process (b)
  begin
    report "f1.q: b=" & bit'image(b) & " stable=" & boolean'image(b'stable)
      & " stable2=" & boolean'image(b'stable(2 ns)) & " quiet2=" & boolean'image(b'quiet(2 ns));
  end process;
  t: process
  begin
    wait for 1 ns;
    loop
      wait on tx;
      report "f1.t: transaction at " & time'image(now);
    end loop;
  end process;
end architecture;

entity port_implicit is
end entity;
architecture bench of port_implicit is
  signal b : bit := '0';
begin
  process
  begin
    wait for 5 ns;
    b <= '1';
    wait for 5 ns;
    b <= '0';
    wait for 5 ns;
    b <= '0';
    wait;
  end process;
  u: entity work.port_implicit_unit port map (b => b);
end architecture;
