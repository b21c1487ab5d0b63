-- A resolution function of the design is applied to the drivers' initial
-- values at initialisation, and to a single driver: the signals hold the
-- resolved values before any process runs.
library ieee; use ieee.std_logic_1164.all;
entity resolution_init is end;
architecture a of resolution_init is
  type int_vector is array (integer range <>) of integer;
  function plus1(v : int_vector) return integer is
    variable r : integer := 1;
  begin
    for i in v'range loop r := r + v(i); end loop;
    return r;
  end;
  subtype pint is plus1 integer;
  type pint_vector is array (natural range <>) of pint;
  signal one : pint := 6;                      -- one driver
  signal two : pint := 3;                      -- two drivers
  signal vec : pint_vector(0 to 1) := (10, 20); -- resolved element by element
  signal sl : std_logic := '1';                -- standard resolution, two drivers
begin
  one <= 1 after 1 ns;
  two <= 4 after 2 ns;
  p2 : process begin two <= 5; wait; end process;
  vec <= (1, 2) after 1 ns;
  sl <= '0' after 1 ns;
  p3 : process begin sl <= 'Z'; wait; end process;
  check : process begin
    report "one = " & integer'image(one) & " two = " & integer'image(two) & " vec = " &
           integer'image(vec(0)) & "," & integer'image(vec(1)) & " sl = " & std_logic'image(sl);
    wait for 0 ns;
    report "one = " & integer'image(one) & " two = " & integer'image(two) & " vec = " &
           integer'image(vec(0)) & "," & integer'image(vec(1)) & " sl = " & std_logic'image(sl);
    wait for 3 ns;
    report "one = " & integer'image(one) & " two = " & integer'image(two) & " vec = " &
           integer'image(vec(0)) & "," & integer'image(vec(1)) & " sl = " & std_logic'image(sl);
    wait;
  end process;
end;
