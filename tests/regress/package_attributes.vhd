-- Attribute specifications in a package: of the package itself, and two of
-- one attribute for different named entities, each keeping its own value
-- through the design file.
package marks is
  attribute weight : integer;
  attribute tag : string;
  constant base : integer := 5;
  attribute weight of marks : package is 3;
  attribute weight of base : constant is 40;
  attribute tag of marks : package is "pkg";
  constant doubled : integer := marks'weight * 2;
  function heavier return integer;
end marks;

package body marks is
  function heavier return integer is
  begin
    return base'weight + 1;
  end;
end marks;

use work.marks.all;
entity package_attributes is end package_attributes;
architecture a of package_attributes is
begin
  process
  begin
    report "marks'weight = " & integer'image(work.marks'weight) & ", base'weight = " &
           integer'image(base'weight) & ", doubled = " & integer'image(doubled) &
           ", heavier = " & integer'image(heavier) & ", tag = " & work.marks'tag;
    wait;
  end process;
end a;
