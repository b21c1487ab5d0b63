-- Subprograms of an instantiated architecture that name its ports, signals,
-- generics and constants directly rather than through parameters: each
-- instance's calls reach its own objects, with the body shared or not. A
-- function of the entity and one of the architecture reading an in port, a
-- procedure reading a port, its attribute and a signal, a procedure waiting
-- on a port and a procedure of a process driving an out port.
entity cell is
  generic (tag : integer := 0);
  port (c : in integer; q : out integer := 0);
  impure function tenfold return integer is
  begin
    return 10 * c;
  end tenfold;
end cell;

architecture rtl of cell is
  constant offset : integer := tag * 100;
  signal seen : integer := 0;
  impure function doubled return integer is
  begin
    return 2 * c + offset;
  end doubled;
  procedure show (what : string) is
  begin
    report what & " tag " & integer'image(tag) & " c " & integer'image(c)
      & " seen " & integer'image(seen) & " tenfold " & integer'image(tenfold)
      & " last " & integer'image(c'last_value);
  end show;
  procedure await_change is
  begin
    wait on c;
  end await_change;
begin
  watch : process
    procedure put (v : integer) is
    begin
      q <= v;
    end put;
  begin
    await_change;
    show("changed");
    seen <= doubled;
    put(doubled + 1);
    wait for 0 ns;
    show("after");
  end process;
end rtl;

entity shared_port_reads is
end shared_port_reads;

architecture top of shared_port_reads is
  signal a, b, qa, qb : integer := 0;
begin
  u1 : entity work.cell(rtl) generic map (tag => 1) port map (c => a, q => qa);
  u2 : entity work.cell(rtl) generic map (tag => 2) port map (c => b, q => qb);
  stim : process
  begin
    a <= 3;
    wait for 1 ns;
    b <= 7;
    wait for 1 ns;
    a <= 4;
    wait for 1 ns;
    b <= 8;
    wait;
  end process;
  out_watch : postponed process (qa, qb)
  begin
    report "qa " & integer'image(qa) & " qb " & integer'image(qb);
  end process;
end top;
