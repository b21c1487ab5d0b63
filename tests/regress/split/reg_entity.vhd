-- An entity analysed from a design file of its own: its architecture
-- (reg_arch.vhd) reads its generic, its ports and its constant.
entity reg is
  generic (delay : time := 5 ns);
  port (d : in bit; q : out bit);
  constant twice : time := 2 * delay;
end;
