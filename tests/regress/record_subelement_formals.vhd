-- A port of an array-of-records type associated sub-element by
-- sub-element (`li(0).en => e, li(0).c => c, li(1) => l1`), in a direct
-- entity instance and in a component instance bound by default.
package rsf_pk is
  type lane_t is record
    en : bit;
    c  : integer;
  end record;
  type lane_arr is array (natural range <>) of lane_t;
end package rsf_pk;
use work.rsf_pk.all;
entity lanep is
  generic (tag : string := "d");
  port (li : in lane_arr(0 to 1));
end entity lanep;
architecture rtl of lanep is
begin
  process (li)
  begin
    report tag & " " & bit'image(li(0).en) & integer'image(li(0).c) &
           " " & bit'image(li(1).en) & integer'image(li(1).c);
  end process;
end architecture rtl;
use work.rsf_pk.all;
entity record_subelement_formals is
end entity record_subelement_formals;
architecture bench of record_subelement_formals is
  component lanep
    generic (tag : string := "d");
    port (li : in lane_arr(0 to 1));
  end component;
  signal e : bit := '0';
  signal c : integer := 5;
  signal l1 : lane_t := ('1', 7);
begin
  u : entity work.lanep port map (li(0).en => e, li(0).c => c, li(1) => l1);
  v : lanep generic map ("v") port map (li(1).c => c, li(1).en => e, li(0) => l1);
  e <= '1' after 2 ns;
  c <= 6 after 3 ns;
end architecture bench;
