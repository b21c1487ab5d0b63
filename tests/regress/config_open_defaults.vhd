-- Inputs of resolved types left open, with defaults, on instances that a
-- configuration declaration binds
library ieee; use ieee.std_logic_1164.all;
entity cod_leaf is
  generic (init : std_logic := 'H');
  port (q : out std_logic_vector(0 to 2); inp : in std_logic := '1';
        bus_in : in std_logic_vector(0 to 1) := "0Z");
end cod_leaf;
architecture a of cod_leaf is
begin
  q <= inp & bus_in when init = 'H' else bus_in & inp;
end a;
library ieee; use ieee.std_logic_1164.all;
entity config_open_defaults is end config_open_defaults;
architecture rtl of config_open_defaults is
  component cod_leaf
    generic (init : std_logic := 'H');
    port (q : out std_logic_vector(0 to 2); inp : in std_logic := '1';
          bus_in : in std_logic_vector(0 to 1) := "0Z");
  end component;
  signal w1, w2, w3 : std_logic_vector(0 to 2);
  signal x : std_logic := 'L';
begin
  u1 : cod_leaf port map (q => w1);
  u2 : cod_leaf port map (q => w2, inp => open, bus_in => open);
  u3 : cod_leaf generic map (init => '0') port map (q => w3, inp => x);
  process
    function img(v : std_logic_vector) return string is
      variable s : string(1 to v'length);
    begin
      for i in v'range loop
        s(i + 1) := std_logic'image(v(i))(2);
      end loop;
      return s;
    end function;
  begin
    wait for 1 ns;
    report "w1=" & img(w1) & " w2=" & img(w2) & " w3=" & img(w3);
    wait;
  end process;
end rtl;
configuration config_open_defaults_cfg of config_open_defaults is
  for rtl
    for all : cod_leaf use entity work.cod_leaf(a); end for;
  end for;
end config_open_defaults_cfg;
