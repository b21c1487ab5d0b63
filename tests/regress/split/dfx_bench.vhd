-- Expressions over the deferred constant KA (97 once the body's function
-- has run), parenthesised or not: in the binding generic maps of the
-- configuration specifications below, an instance's own generic map,
-- constants, a signal's and a variable's initial values and a report.
use work.dfx_pkg.all;
entity dfx_bench is
end entity dfx_bench;
architecture bench of dfx_bench is
  component dfx_comp is
    generic (ID : integer := 0);
  end component;
  for u1 : dfx_comp use entity work.dfx_unit(a) generic map (X => (KA + 1) mod 11, ID => ID);
  for u2 : dfx_comp use entity work.dfx_unit(a) generic map (X => KA + 1, ID => ID);
  for u3 : dfx_comp use entity work.dfx_unit(a) generic map (X => (KA + 1), ID => ID);
  for u4 : dfx_comp use entity work.dfx_unit(a) generic map (X => (KA + KB) mod 11, ID => ID);
  constant K2 : integer := KA + 1;
  constant K3 : integer := (KA + 1) mod 11;
  signal s : integer := (KA + 2);
begin
  u1 : dfx_comp generic map (ID => 1);
  u2 : dfx_comp generic map (ID => 2);
  u3 : dfx_comp generic map (ID => 3);
  u4 : dfx_comp generic map (ID => 4);
  u5 : entity work.dfx_unit generic map (X => (KA + 3), ID => 5);
  process
    variable v : integer := (KA * 2);
  begin
    wait for 6 ns;
    report "K2=" & integer'image(K2) & " K3=" & integer'image(K3) & " s=" & integer'image(s) &
           " v=" & integer'image(v) & " e=" & integer'image((KA - 7) / 2) & " sum=" & integer'image(KA + KB);
    wait;
  end process;
end architecture bench;
