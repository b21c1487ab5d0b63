-- An inout port converted both ways that the instance does not drive: it
-- reads the converted actual, and the actual is driven with the converted
-- default of the port.
entity m is
  port (io : inout integer := 5);
end m;
architecture a of m is
begin
  process begin
    report "io=" & integer'image(io);
    wait for 1 ns;
    report "io=" & integer'image(io);
    wait;
  end process;
end a;
entity inout_conversion is end inout_conversion;
architecture t of inout_conversion is
  function to_int(b : bit) return integer is
  begin
    if b = '1' then return 10; else return 20; end if;
  end to_int;
  function to_bit(n : integer) return bit is
  begin
    if n > 6 then return '1'; else return '0'; end if;
  end to_bit;
  component c port (io : inout integer); end component;
  for all : c use entity work.m(a);
  signal sio : bit := '0';
begin
  u : c port map (to_bit(io) => to_int(sio));
  process begin
    wait for 2 ns;
    report "sio=" & bit'image(sio);
    wait;
  end process;
end t;
