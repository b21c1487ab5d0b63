-- Attribute specifications for `all` and `others` named entities of a
-- class: each object takes the value of the attribute specification of
-- its own class, an explicit attribute specification before `others`.
package attr_all_pkg is
  attribute attr1 : integer;
end;
use work.attr_all_pkg.all;
entity attr_all is
end;
architecture a of attr_all is
  attribute attr2 : integer;
  signal s1 : bit;
  signal s2 : integer;
  signal s3 : bit;
  constant c1 : integer := 1;
  constant c2 : string := "x";
  attribute attr1 of all : signal is 20;
  attribute attr1 of all : constant is 30;
  attribute attr2 of s3 : signal is 5;
  attribute attr2 of others : signal is 6;
begin
  b : block begin
    process begin
      report "s1 " & integer'image(s1'attr1) & " s2 " & integer'image(s2'attr1) & " c1 " & integer'image(c1'attr1) &
             " c2 " & integer'image(c2'attr1);
      report "s3 " & integer'image(s3'attr2) & " s1 " & integer'image(s1'attr2);
      wait;
    end process;
  end block;
end;
