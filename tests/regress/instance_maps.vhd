-- Instance interfaces the code generator binds: ports with conversion
-- functions on either side, an unconstrained port taking its actual's
-- subtype, and generics whose actuals are composite or computed. The
-- inout port io, converted both ways and not driven inside, reads the
-- converted actual while the actual is driven with its converted default.
entity conv_model is
  generic (name : string; mask : bit_vector(0 to 3); scale : integer);
  port (o : out integer := 3; i : in integer; v : in bit_vector; io : inout integer := 5);
end conv_model;

architecture rtl of conv_model is
begin
  process
  begin
    report "name=" & name & " scale=" & integer'image(scale) & " v'length=" & integer'image(v'length);
    report "mask(1)=" & bit'image(mask(1)) & " i=" & integer'image(i) & " io=" & integer'image(io);
    wait for 1 ns;
    o <= 7;
    wait on i;
    report "i=" & integer'image(i) & " io=" & integer'image(io) & " at " & time'image(now);
    wait;
  end process;
end rtl;

entity instance_maps is
end instance_maps;

architecture top of instance_maps is
  function to_int(b : bit) return integer is
  begin
    if b = '1' then return 10; else return 20; end if;
  end to_int;
  function to_bit(n : integer) return bit is
  begin
    if n > 6 then return '1'; else return '0'; end if;
  end to_bit;
  function twice(n : integer) return integer is
  begin
    return 2 * n;
  end twice;
  component c
    generic (name : string; mask : bit_vector(0 to 3); scale : integer);
    port (o : out integer; i : in integer; v : in bit_vector; io : inout integer);
  end component;
  for u : c use entity work.conv_model(rtl);
  signal so, sio : bit := '0';
  signal si : bit := '1';
  signal bus8 : bit_vector(7 downto 0) := x"a5";
begin
  u : c
    generic map (name => "u one", mask => ('0', '1', '0', '0'), scale => twice(21))
    port map (to_bit(o) => so, i => to_int(si), v => bus8, to_bit(io) => to_int(sio));
  process
  begin
    wait for 500 ps;
    report "so=" & bit'image(so);
    wait for 1500 ps;
    report "so=" & bit'image(so) & " sio=" & bit'image(sio);
    si <= '0';
    wait;
  end process;
end top;
