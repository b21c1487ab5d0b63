architecture bench of apart_tb is
  component apart_e is
    port (a : in bit; y : out bit);
  end component;
  signal a, y1, y2 : bit;
begin
  u1 : apart_e port map (a, y1);
  u2 : apart_e port map (a => a, y => y2);
  process begin
    wait for 1 ns;
    report "y1=" & bit'image(y1) & " y2=" & bit'image(y2);
    a <= '1';
    wait for 1 ns;
    report "y1=" & bit'image(y1) & " y2=" & bit'image(y2);
    wait;
  end process;
end architecture bench;
