-- Hierarchy shapes the design image and the kernel's loader must agree on:
-- an entity with statements of its own and none in its architecture, for
-- and if generates nested three deep with signals at each level, blocks
-- nested in an architecture without processes, and instances at every
-- level. Each instance reports at its own time, so the order is fixed.
entity shape_check is
  generic (id : integer);
  port (a : in bit_vector(0 to 3));
begin
  watch : process
    variable seen : bit_vector(0 to 3);
  begin
    wait for id * 1 ns;
    seen := a;
    report "check " & integer'image(id) & " sees " & bit'image(seen(0)) & bit'image(seen(3));
    wait;
  end process;
end entity;

architecture empty of shape_check is
begin
end architecture;

entity shape_inner is
  port (x : in bit; y : out bit);
end entity;

architecture blocks of shape_inner is
  signal keep : bit_vector(3 downto 0);
begin
  outer : block
    signal pair : bit_vector(0 to 1);
  begin
    inner : block
      signal count : integer;
    begin
      y <= x;
    end block;
  end block;
end architecture;

entity hierarchy_shapes is
end entity;

architecture a of hierarchy_shapes is
  signal v : bit_vector(0 to 3);
  signal o : bit_vector(1 to 4);
begin
  top_check : entity work.shape_check generic map (id => 1) port map (a => v);
  g : for i in 1 to 2 generate
    signal gs : bit;
  begin
    h : for j in 1 to 2 generate
      signal hs : bit_vector(0 to 1);
    begin
      k : if i + j > 2 generate
        signal q : bit_vector(0 to 2);
      begin
        u : entity work.shape_inner port map (x => v(j), y => o(2 * i + j - 2));
        c : entity work.shape_check generic map (id => 2 * i + j) port map (a => v);
      end generate;
    end generate;
  end generate;
  process
  begin
    v <= "1011";
    wait for 10 ns;
    report "outputs " & bit'image(o(2)) & bit'image(o(3)) & bit'image(o(4));
    wait;
  end process;
end architecture;
