-- Conversions of REAL values to INTEGER and back read the converted value:
-- of a variable, a signal, a constant and a REAL generic that the code
-- generator binds from the instance's map (each rounded to the nearest
-- integer). A generic named like the unit ps is
-- associated element by element.
package conversion_types is
  type pair is array (0 to 1) of integer;
end conversion_types;

use work.conversion_types.all;
entity scaler is
  generic (hi : real := 1.0; ps : pair := (0, 0));
end scaler;

architecture rtl of scaler is
  constant c : real := 4.4;
  signal s : real := -5.4;
begin
  process
    variable r : real := 2.6;
    variable i : integer := 7;
  begin
    report "hi " & integer'image(integer(hi)) & " r " & integer'image(integer(r)) & " c " &
           integer'image(integer(c)) & " s " & integer'image(integer(s)) & " ps " &
           integer'image(ps(0)) & " " & integer'image(ps(1));
    report "back " & real'image(real(i) / 2.0) & " " & integer'image(integer(hi * real(ps(1))));
    wait;
  end process;
end rtl;

use work.conversion_types.all;
entity generic_conversions is
end generic_conversions;

architecture top of generic_conversions is
  component scaler
    generic (hi : real := 1.0; ps : pair := (0, 0));
  end component;
  for all : scaler use entity work.scaler(rtl);
begin
  u1 : scaler generic map (hi => 7.6, ps(0) => 3, ps(1) => 4);
  u2 : scaler generic map (hi => -2.4, ps(1) => 9, ps(0) => 1);
end top;
