-- User-defined attributes of unconstrained array types, specified for a
-- type, a function, a signal, an entity and a package constant, read
-- whole and indexed by static and computed indexes.
package attribute_array_index_pkg is
  type int_vec is array (natural range <>) of integer;
  attribute table : int_vec;
  constant weights : int_vec := (7, 8, 9);
  function f1 (i : integer) return integer;
  attribute attr1 : string;
  attribute attr1 of f1 : function is "hello";
  attribute table of weights : constant is (5 => 50, 6 => 60);
end;
package body attribute_array_index_pkg is
  function f1 (i : integer) return integer is begin return i + 1; end;
end;

use work.attribute_array_index_pkg.all;
entity attribute_array_index is
  attribute attr1 of attribute_array_index : entity is "top";
end;
architecture a of attribute_array_index is
  type mem is array (natural range <>) of bit;
  attribute table of mem : type is (10, 20, 30);
  signal s : bit;
  attribute table of s : signal is (100, 200);
  function sum (v : int_vec) return integer is
    variable t : integer := 0;
  begin
    for i in v'range loop t := t + v(i); end loop;
    return t;
  end;
begin
  process
    variable k : integer := 1;
    variable c : character;
  begin
    report integer'image(mem'table(1));
    report integer'image(mem'table(k + 1));
    report character'image(f1'attr1(3));
    c := f1'attr1(k + 4);
    report character'image(c);
    report f1'attr1;
    report integer'image(s'table(k));
    report character'image(attribute_array_index'attr1(k + 1));
    report integer'image(weights'table(6));
    report integer'image(sum(mem'table));
    report integer'image(sum(weights'table));
    report character'image(integer'image(4217)(k + 1));
    report character'image(bit'image(s)(2));
    wait;
  end process;
  s <= '1' when attribute_array_index'attr1(3) = 'p' else '0';
  process (s) begin
    report "s = " & bit'image(s) & " " & integer'image(s'table(0));
  end process;
end;
