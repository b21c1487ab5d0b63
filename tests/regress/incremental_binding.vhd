-- A configuration adds a generic value to an instance that a configuration specification
-- binds (incremental binding), the instance's port being
-- associated element by element; an entity instance whose port, bounded
-- by a generic, is associated element by element too.
entity ib_gate is
  generic (width : positive; tpd : time);
  port (i : in bit_vector(0 to width - 1); o : out bit);
end entity;
architecture prim of ib_gate is
begin
  o <= not i(0) after tpd;
end architecture;

entity ib_top is
end entity;
architecture a of ib_top is
  component ib_gate is
    generic (n : positive);
    port (i : in bit_vector(0 to n - 1); o : out bit);
  end component;
  for g : ib_gate use entity work.ib_gate(prim) generic map (width => n, tpd => 1 ns);
  signal x, y : bit;
  signal z, w : bit;
begin
  g : component ib_gate generic map (n => 2) port map (i(0) => x, i(1) => y, o => z);
  h : entity work.ib_gate generic map (width => 2, tpd => 3 ns) port map (i(0) => x, i(1) => y, o => w);
  process is
  begin
    wait for 2 ns;
    report "at 2 ns z = " & bit'image(z) & " w = " & bit'image(w);
    wait for 2 ns;
    report "at 4 ns z = " & bit'image(z) & " w = " & bit'image(w);
    wait for 2 ns;
    report "at 6 ns z = " & bit'image(z) & " w = " & bit'image(w);
    wait;
  end process;
end architecture;

configuration incremental_binding of ib_top is
  for a
    for g : ib_gate
      generic map (tpd => 5 ns);
    end for;
  end for;
end configuration;
