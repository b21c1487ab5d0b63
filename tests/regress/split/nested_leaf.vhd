-- Bound by the configuration of nested_cfg.vhd
entity leafe is generic (k : integer := 1); port (o : out integer); end;
architecture r of leafe is begin o <= k; end;
