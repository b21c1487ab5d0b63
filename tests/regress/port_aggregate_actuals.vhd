-- Aggregates as the actuals of in ports: named and positional, with
-- others and with named choices, for a direct entity instance and for a
-- component instance.
entity port_aggregate_sub is
  port (d : in bit_vector(7 downto 0);
        e : in bit_vector(3 downto 0);
        y : out integer);
end port_aggregate_sub;

architecture a of port_aggregate_sub is
begin
  process (d, e)
    variable ones : integer;
  begin
    ones := 0;
    for i in d'range loop
      if d(i) = '1' then ones := ones + 1; end if;
    end loop;
    for i in e'range loop
      if e(i) = '1' then ones := ones + 10 * i; end if;
    end loop;
    y <= ones;
  end process;
end a;

entity port_aggregate_actuals is
end port_aggregate_actuals;

architecture a of port_aggregate_actuals is
  component port_aggregate_sub
    port (d : in bit_vector(7 downto 0);
          e : in bit_vector(3 downto 0);
          y : out integer);
  end component;
  for u2 : port_aggregate_sub use entity work.port_aggregate_sub;
  signal y1, y2 : integer;
begin
  u1 : entity work.port_aggregate_sub
    port map (d => (others => '1'), e => (0 => '1', 3 => '1', others => '0'), y => y1);
  u2 : port_aggregate_sub
    port map ((7 | 0 => '1', others => '0'), (1 to 2 => '1', others => '0'), y2);
  process
  begin
    wait for 1 ns;
    report "y1=" & integer'image(y1) & " y2=" & integer'image(y2);
    wait;
  end process;
end a;
