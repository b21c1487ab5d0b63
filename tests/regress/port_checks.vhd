-- A port shares its actual's values: a value outside the port's subtype,
-- or outside the actual's subtype for a port that drives it, stops the
-- design, and so does a port whose array length differs from its
-- actual's. One top entity per check; port_checks_pass takes every path
-- that passes.
entity narrow_reader is
  port (p : in integer range 0 to 10);
end narrow_reader;
architecture rtl of narrow_reader is
begin
  process (p)
  begin
    report "reader sees " & integer'image(p);
  end process;
end rtl;

entity wide_writer is
  generic (last : integer);
  port (q : out integer := 0);
end wide_writer;
architecture rtl of wide_writer is
begin
  q <= last after 1 ns;
end rtl;

entity narrow_writer is
  port (q : out integer range 0 to 10 := 0);
end narrow_writer;
architecture rtl of narrow_writer is
  signal n : integer := 10;
begin
  q <= n after 1 ns, n + 1 after 2 ns;
end rtl;

entity sized_port is
  generic (n : natural);
  port (v : in bit_vector(0 to n - 1));
end sized_port;
architecture rtl of sized_port is
begin
  process
  begin
    report "port of " & integer'image(v'length) & " elements";
    wait;
  end process;
end rtl;

entity port_range_in is
end port_range_in;
architecture rtl of port_range_in is
  signal s : integer := 3;
begin
  u : entity work.narrow_reader port map (p => s);
  process
  begin
    wait for 1 ns;
    s <= 10;
    wait for 1 ns;
    s <= 11;
    wait for 1 ns;
    report "not reached";
    wait;
  end process;
end rtl;

entity port_range_out is
end port_range_out;
architecture rtl of port_range_out is
  signal s : natural;
begin
  u : entity work.wide_writer generic map (last => -1) port map (q => s);
  process (s)
  begin
    report "top sees " & integer'image(s);
  end process;
end rtl;

entity port_range_driven is
end port_range_driven;
architecture rtl of port_range_driven is
  signal s : integer;
begin
  u : entity work.narrow_writer port map (q => s);
  process (s)
  begin
    report "top sees " & integer'image(s);
  end process;
end rtl;

entity port_length is
end port_length;
architecture rtl of port_length is
  signal s : bit_vector(0 to 7);
begin
  u : entity work.sized_port generic map (n => 4) port map (v => s);
end rtl;

entity port_checks_pass is
end port_checks_pass;
architecture rtl of port_checks_pass is
  type integers is array (0 to 1) of integer;
  signal wide : integer := 0;
  signal parts : integers := (0, 10);
  signal counted : natural;
  signal bits : bit_vector(7 downto 0);
begin
  whole : entity work.narrow_reader port map (p => wide);
  element : entity work.narrow_reader port map (p => parts(1));
  writer : entity work.wide_writer generic map (last => 7) port map (q => counted);
  sized : entity work.sized_port generic map (n => 8) port map (v => bits);
  process
  begin
    wait for 2 ns;
    wide <= 10;
    parts(1) <= 0;
    wait for 1 ns;
    report "top sees " & integer'image(counted);
    wait;
  end process;
end rtl;
