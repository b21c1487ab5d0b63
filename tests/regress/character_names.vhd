-- Characters named by identifiers (the control characters, DEL, C128 to
-- C159): 'IMAGE gives the name in lower case and 'VALUE reads it in any
-- letter case, at run time as in static expressions.
entity character_names is end;
architecture a of character_names is
  type codes is array (0 to 7) of integer;
  constant tried : codes := (0, 6, 31, 32, 126, 127, 128, 159);
  constant folded : string := character'image(ack) & " " & character'image(del);
begin
  process
    variable c : character;
  begin
    for i in tried'range loop
      report integer'image(tried(i)) & " [" & character'image(character'val(tried(i))) & "]";
    end loop;
    c := character'value("ack");
    report integer'image(character'pos(c)) & " " & integer'image(character'pos(character'value(" Del ")));
    report integer'image(character'pos(character'value("C130"))) & " " & integer'image(character'pos(character'value("'a'")));
    report folded & " " & character'image(nul) & " " & character'image(c159);
    wait;
  end process;
end;
