-- Attributes and qualified expressions of types named by expanded names.
package expanded_type_pkg is
  type level is (low, high);
  subtype small is integer range 0 to 7;
  type word is array (0 to 3) of bit;
end;
entity expanded_type_attributes is end;
architecture a of expanded_type_attributes is
  signal x : work.expanded_type_pkg.level := work.expanded_type_pkg.high;
begin
  process
    variable n : integer := 0;
  begin
    for i in work.expanded_type_pkg.small'low to work.expanded_type_pkg.small'high loop n := n + i; end loop;
    for i in work.expanded_type_pkg.word'range loop n := n + i; end loop;
    report work.expanded_type_pkg.level'image(x) & " " & integer'image(work.expanded_type_pkg.small'high) & " "
         & integer'image(n) & " " & integer'image(work.expanded_type_pkg.word'length) & " "
         & work.expanded_type_pkg.level'image(work.expanded_type_pkg.level'(work.expanded_type_pkg.high)) & " "
         & integer'image(work.expanded_type_pkg.level'pos(x));
    wait;
  end process;
end;
