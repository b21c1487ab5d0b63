-- Attribute names whose prefix carries a signature.
entity attribute_signature_prefix is end;
architecture a of attribute_signature_prefix is
  type state is (idle, busy);
  attribute enc : string;
  attribute enc of idle [return state] : literal is "00";
  attribute enc of busy [return state] : literal is "01";
  function twice(i : integer) return integer is begin return 2 * i; end;
  attribute cost : integer;
  attribute cost of twice [integer return integer] : function is 3;
begin
  process begin
    report idle [return state]'enc & " " & busy[return state]'enc & " "
         & integer'image(twice [integer return integer]'cost);
    wait;
  end process;
end;
