-- 'EVENT and 'ACTIVE of a signal a slice of which is an out port's actual, read
-- beside an undriven signal declared next to it: the shared bodies reach
-- the slice's blocks from the signal's own header.
entity sve_set is
  port (clk : in bit; q : out bit_vector(0 downto 0));
end entity;
architecture rtl of sve_set is
begin
  process (clk)
  begin
    if clk = '1' then
      q <= "1";
    end if;
  end process;
end architecture;

entity slice_view_event is
end entity;
architecture bench of slice_view_event is
  type rec_t is record
    n : integer;
    v : bit;
  end record;
  signal clk : bit;
  signal s : bit_vector(0 to 2);
  signal u : rec_t;
begin
  clk <= '1' after 5 ns;
  i: entity work.sve_set port map (clk, s(2 to 2));
  p: process (s(2))
  begin
    report "p " & boolean'image(s'event) & " " & boolean'image(s'active) & " u.n=" & integer'image(u.n);
  end process;
end architecture;
