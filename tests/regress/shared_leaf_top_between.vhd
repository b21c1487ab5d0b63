-- A leaf entity instantiated at the top between two instances of a body that
-- maps its own generic to it: the leaf's instances of each width keep their own
-- port lengths when bodies are shared.
entity slt_leaf is
  generic (w : positive);
  port (i : in bit_vector(w - 1 downto 0); o : out bit_vector(w - 1 downto 0));
end entity;
architecture a of slt_leaf is
begin
  process (i)
  begin
    o <= not i;
  end process;
end architecture;

entity slt_mid is
  generic (w : positive);
  port (i : in bit_vector(w - 1 downto 0); o : out bit_vector(w - 1 downto 0));
end entity;
architecture a of slt_mid is
begin
  l : entity work.slt_leaf generic map (w => w) port map (i => i, o => o);
end architecture;

entity shared_leaf_top_between is
end entity;
architecture a of shared_leaf_top_between is
  signal a2, b2 : bit_vector(1 downto 0);
  signal a3, b3 : bit_vector(2 downto 0);
  signal a4, b4 : bit_vector(3 downto 0);
begin
  m2 : entity work.slt_mid generic map (2) port map (a2, b2);
  t : entity work.slt_leaf generic map (4) port map (a4, b4);
  m3 : entity work.slt_mid generic map (3) port map (a3, b3);
  process
  begin
    a2 <= "01";
    a3 <= "011";
    a4 <= "0110";
    wait for 1 ns;
    report "b2 = " & bit'image(b2(1)) & bit'image(b2(0));
    report "b3 = " & bit'image(b3(2)) & bit'image(b3(1)) & bit'image(b3(0));
    report "b4 = " & bit'image(b4(3)) & bit'image(b4(2)) & bit'image(b4(1)) & bit'image(b4(0));
    wait;
  end process;
end architecture;
