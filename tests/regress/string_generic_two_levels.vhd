-- Generics of unconstrained array types (STRING, BIT_VECTOR) that the top
-- sets for a middle entity, which passes them on to the leaves it
-- instantiates: by name, and in an expression; a middle instance left at
-- its defaults too. Each leaf reports its values and their lengths.
entity sg_leaf is
  generic (l : string := "none"; b : bit_vector := "0");
end entity;

architecture a of sg_leaf is
begin
  process
    variable text : string(1 to b'length);
  begin
    for i in b'range loop
      text(i - b'low + 1) := bit'image(b(i))(2);
    end loop;
    report "leaf " & l & " length " & integer'image(l'length) & " bits " & text;
    wait;
  end process;
end architecture;

entity sg_mid is
  generic (m : string := "mid"; mb : bit_vector := "101");
end entity;

architecture a of sg_mid is
begin
  u : entity work.sg_leaf generic map (l => m, b => mb);
  v : entity work.sg_leaf generic map (l => m & "+x", b => mb & '1');
end architecture;

entity string_generic_two_levels is
end entity;

architecture a of string_generic_two_levels is
begin
  a1 : entity work.sg_mid generic map (m => "first", mb => "0011");
  a2 : entity work.sg_mid generic map (m => "2nd", mb => "1");
  a3 : entity work.sg_mid;
end architecture;
