-- Analysed before the architecture of the entity its component is bound
-- to by default (order.files): a correct order, as the architecture is
-- needed only for elaboration.
entity order_bench is end;
architecture a of order_bench is
  component reg is
    generic (delay : time := 5 ns);
    port (d : in bit; q : out bit);
  end component;
  signal d, q : bit;
begin
  u : reg port map (d => d, q => q);
  process
  begin
    d <= '1';
    wait for 15 ns;
    report "at 15 ns: q = " & bit'image(q);
    wait;
  end process;
end;
