-- Package constants of earlier files as generic actuals: in instances'
-- generic maps, and in binding generic maps of a
-- configuration specification and of a configuration declaration
-- (gpk_cfg.vhd), deferred ones among them.
use work.gpk_pkg.all;
entity gpk_bench is
end entity gpk_bench;
architecture bench of gpk_bench is
  component gpk_comp is
    generic (G : integer := 5; PAT : bit_vector := "000");
  end component;
  for u2 : gpk_comp use entity work.gpk_unit(a) generic map (G => G, EXTRA => KA mod 7, PAT => PAT);
begin
  u1 : gpk_comp generic map (G => 2, PAT => KV);
  u2 : gpk_comp generic map (G => 4);
  u3 : gpk_comp generic map (G => 6, PAT => KV & "1");
  u4 : gpk_comp generic map (G => KB + 3);
end architecture bench;
