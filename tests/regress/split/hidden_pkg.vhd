-- A package whose body declares an enumeration type with a literal ERROR
-- and a constant that uses it; the body is in the same design file.
package hidden_pkg is
  function pos_of(ch : character) return integer;
  procedure say(text : string);
end hidden_pkg;

package body hidden_pkg is
  type MVL9plus is ('U', 'X', '0', '1', 'Z', 'W', 'L', 'H', '-', ERROR);
  type tab is array (character) of MVL9plus;
  constant c : tab := ('U' => 'U', 'X' => 'X', others => ERROR);
  function pos_of(ch : character) return integer is
  begin
    return MVL9plus'pos(c(ch));
  end;
  procedure say(text : string) is
  begin
    -- Inside the body both ERRORs are visible; the context chooses.
    report text severity ERROR;
  end;
end hidden_pkg;
