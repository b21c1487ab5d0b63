-- Deferred constants of a package of other files as plain names in binding
-- generic maps: of a configuration specification here and of the
-- configuration declaration in dpk_cfg.vhd, and in an instance's own map.
use work.dpk_pkg.all;
entity dpk_bench is
end entity dpk_bench;
architecture bench of dpk_bench is
  component dpk_comp is
    generic (G : integer := 5);
  end component;
  for u2 : dpk_comp use entity work.dpk_unit(a) generic map (G => G, EXTRA => KA);
begin
  u1 : dpk_comp generic map (G => 2);
  u2 : dpk_comp generic map (G => 4);
  u3 : dpk_comp generic map (G => 6);
  u4 : dpk_comp;
  u5 : dpk_comp generic map (G => KC);
end architecture bench;
