-- An entity whose architectures are analysed from other design files
entity latest_leaf is
  port (y : out integer);
end entity latest_leaf;

entity latest_top is
end entity latest_top;
