-- The top entity in a design file of its own; the elaborator is given this
-- file and finds the architecture through the library index.
entity split_bench is
  generic (width : natural := 4);
end;
