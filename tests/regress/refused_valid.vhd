-- Valid designs the analyzer once refused: a pure function of a for
-- generate reading the generate's parameter, and null transactions on
-- guarded signals whose elements are resolved.
library ieee;
use ieee.std_logic_1164.all;

entity refused_valid is
end;

architecture a of refused_valid is
  signal g : std_logic_vector(1 downto 0) bus;
  signal r : std_logic register := '0';
  signal en : boolean := true;
begin
  outer : for i in 1 to 2 generate
    pure function scaled(k : integer) return integer is
    begin
      return k * 10 + i;
    end;
  begin
    inner : for j in 0 to 1 generate
      function both return integer is
      begin
        return i * 100 + j;
      end;
    begin
      process
      begin
        wait for i * 1 ns;
        report "scaled " & integer'image(scaled(j)) & " both " & integer'image(both);
        wait;
      end process;
    end generate;
  end generate;

  -- Two guarded drivers of the vector: the second lets go when en falls.
  weak : process
  begin
    g <= "LH";
    wait;
  end process;
  driver : process (en)
  begin
    if en then
      g <= "01";
      r <= '1';
    else
      g <= null;
      r <= null;
    end if;
  end process;

  check : process
  begin
    wait for 5 ns;
    report "driven g=" & std_logic'image(g(1)) & std_logic'image(g(0)) & " r=" & std_logic'image(r);
    en <= false;
    wait for 1 ns;
    report "released g=" & std_logic'image(g(1)) & std_logic'image(g(0)) & " r=" & std_logic'image(r);
    wait;
  end process;
end;
