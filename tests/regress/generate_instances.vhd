-- Component and entity instances inside for and if generates of an
-- instance: generic actuals read the generate parameter and the instance's
-- generics, ports reach elements and slices of the instance's signals.
entity gi_leaf is
  generic (n : integer := 0; w : integer := 2);
  port (d : in bit_vector(w - 1 downto 0); q : out integer);
end entity;
architecture a of gi_leaf is
begin
  process (d) is
    variable v : integer;
  begin
    v := 0;
    for i in d'range loop
      if d(i) = '1' then
        v := v + 2 ** i;
      end if;
    end loop;
    q <= n * 100 + v;
  end process;
end architecture;

use work.all;
entity gi_mid is
  generic (k : integer := 2; en : boolean := true);
  port (x : in bit_vector(7 downto 0));
end entity;
architecture a of gi_mid is
  component gi_leaf is
    generic (n : integer := 0; w : integer := 2);
    port (d : in bit_vector(w - 1 downto 0); q : out integer);
  end component;
  type int_array is array (natural range <>) of integer;
  signal r : int_array(1 to 4) := (others => -1);
  signal s : integer := -1;
begin
  g : for i in 1 to k generate
    u : gi_leaf generic map (n => i * 10 + k) port map (d => x(2 * i - 1 downto 2 * i - 2), q => r(i));
  end generate;
  h : if en generate
    v : gi_leaf generic map (n => 9, w => 4) port map (d => x(7 downto 4), q => s);
  end generate;
  e : for i in 1 to 2 generate
    f : if i = 2 generate
      w : entity work.gi_leaf generic map (n => i + k) port map (d => x(1 downto 0), q => open);
    end generate;
  end generate;
  process is
  begin
    wait for 1 ns;
    report "k=" & integer'image(k) & " r=" & integer'image(r(1)) & " " & integer'image(r(2)) & " " &
      integer'image(r(3)) & " s=" & integer'image(s);
    wait;
  end process;
end architecture;

entity generate_instances is
end entity;
architecture a of generate_instances is
  constant none : boolean := false;
  signal a : bit_vector(7 downto 0) := "10110110";
  signal t : integer := -1;
begin
  n : if none generate
    z : entity work.gi_leaf port map (d => a(1 downto 0), q => t);
  end generate;
  process is
  begin
    wait for 2 ns;
    report "t=" & integer'image(t);
    wait;
  end process;
  m1 : entity work.gi_mid generic map (k => 2) port map (a);
  m2 : entity work.gi_mid generic map (k => 3, en => false) port map (x => a);
end architecture;
