-- Bindings that associate an entity port element by element with parts of
-- a component port, inside an architecture instantiated twice: each
-- instance crosses the elements of its own actual. First through a
-- configuration specification of the architecture (m1 c='1''0', m2
-- c='0''1'); then through a configuration declaration's block configuration
-- of the bound architecture, with an `others` item and ports left to their
-- defaults.
library ieee; use ieee.std_logic_1164.all;
entity pr2 is port (c : in std_logic_vector(1 downto 0)); end;
architecture a of pr2 is begin
  process begin wait for 1 ns;
    report pr2'path_name & " c=" & std_logic'image(c(1)) & std_logic'image(c(0)); wait; end process;
end;

library ieee; use ieee.std_logic_1164.all;
entity m12 is port (x : in std_logic_vector(1 downto 0)); end;
architecture a of m12 is
  component pc port (p : in std_logic_vector(1 downto 0)); end component;
  for k1 : pc use entity work.pr2 port map (c(1) => p(0), c(0) => p(1));
begin
  k1 : pc port map (x);
end;

library ieee; use ieee.std_logic_1164.all;
entity t12 is end;
architecture a of t12 is
  component m12 port (x : in std_logic_vector(1 downto 0)); end component;
  signal s1 : std_logic_vector(1 downto 0) := "01";
  signal s2 : std_logic_vector(1 downto 0) := "10";
begin
  m1 : m12 port map (s1);
  m2 : m12 port map (s2);
end;

library ieee; use ieee.std_logic_1164.all;
entity pr is port (c : in std_logic_vector(1 downto 0); d : in std_logic := 'H'; e : in std_logic := 'L'; y : out std_logic_vector(1 downto 0)); end;
architecture a of pr is begin
  y <= c;
  process begin wait for 1 ns;
    report pr'path_name & " c=" & std_logic'image(c(1)) & std_logic'image(c(0)) & " d=" & std_logic'image(d) & " e=" & std_logic'image(e);
    wait; end process;
end;

library ieee; use ieee.std_logic_1164.all;
entity mid9 is port (x : in std_logic_vector(1 downto 0)); end;
architecture a of mid9 is
  component pc port (p : in std_logic_vector(1 downto 0); q : in std_logic; z : out std_logic_vector(1 downto 0)); end component;
  signal z1, z2, z3 : std_logic_vector(1 downto 0);
begin
  k1 : pc port map (x, '0', z1);
  k2 : pc port map (x, '1', z2);
  k3 : pc port map (p => x, q => '1', z => z3);
end;

library ieee; use ieee.std_logic_1164.all;
entity t9 is end;
architecture a of t9 is
  component mc port (x : in std_logic_vector(1 downto 0)); end component;
  signal s1 : std_logic_vector(1 downto 0) := "01";
  signal s2 : std_logic_vector(1 downto 0) := "10";
begin
  m1 : mc port map (s1);
  m2 : mc port map (s2);
end;

-- per instance: k1 takes c crossed, k2 and k3 (others) c as it is; d = q, e keeps its default 'L'
configuration c9 of t9 is
  for a
    for all : mc use entity work.mid9(a);
      for a
        for k1 : pc use entity work.pr port map (c(1) => p(0), c(0) => p(1), d => q, y => z); end for;
        for others : pc use entity work.pr port map (c => p, d => q, y => z); end for;
      end for;
    end for;
  end for;
end;
