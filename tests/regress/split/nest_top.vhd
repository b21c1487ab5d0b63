-- A for generate holding instances, a block and an inner for generate
entity nest_top is end nest_top;
architecture rtl of nest_top is
  component nest_leaf generic (tag : string; it : integer); end component;
begin
  g: for i in 0 to 3 generate
    u1: nest_leaf generic map ("u1", i);
    b: block begin
      u3: nest_leaf generic map ("u3", i);
    end block b;
    h: for j in 0 to 1 generate
      v: nest_leaf generic map ("v" & integer'image(j), i);
      w: nest_leaf generic map ("w" & integer'image(j), i);
    end generate h;
  end generate g;
end rtl;
