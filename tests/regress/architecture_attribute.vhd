-- An attribute of an architecture whose attribute is declared in a package.
package architecture_attribute_pkg is
  attribute author : string;
end;
use work.architecture_attribute_pkg.all;
entity architecture_attribute is end;
architecture rtl of architecture_attribute is
  attribute author of rtl : architecture is "x";
begin
  process begin
    report rtl'author;
    wait;
  end process;
end;
