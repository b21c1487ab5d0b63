-- Constants folded at elaboration: 'VALUE of a control character's name
-- and of a literal with spaces around it, an aggregate of arrays.
package values is
  constant ack_char : character := character'value("ack");
  constant del_char : character := character'value("DEL");
  constant yes : boolean := boolean'value(" TruE ");
  type row is array (0 to 2) of integer;
  type table is array (0 to 1) of row;
  constant grid : table := ((1, 2, 3), (4, 5, 6));
end;
