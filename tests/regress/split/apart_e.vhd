-- An entity whose architectures are analysed from files of their own
entity apart_e is
  port (a : in bit; y : out bit);
end entity apart_e;
