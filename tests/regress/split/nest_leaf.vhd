-- Three architectures of one entity, each reporting its name, tag and
-- iteration
entity nest_leaf is
  generic (tag : string := "?"; it : integer := -1);
end nest_leaf;
architecture low of nest_leaf is
begin
  process begin report "it " & integer'image(it) & " " & tag & " low"; wait; end process;
end low;
architecture mid of nest_leaf is
begin
  process begin report "it " & integer'image(it) & " " & tag & " mid"; wait; end process;
end mid;
architecture high of nest_leaf is
begin
  process begin report "it " & integer'image(it) & " " & tag & " high"; wait; end process;
end high;
