-- Logical operators whose right operand is a qualified concatenation
-- holding `not`, and whose left operand is a slice with computed bounds,
-- in processes, concurrent assignments and functions.
library ieee; use ieee.std_logic_1164.all;
entity logical_operand_shapes is end;
architecture a of logical_operand_shapes is
  signal s : std_logic_vector(0 to 7) := "10110010";
  signal t, u : std_logic_vector(0 to 7);
  signal bs : bit_vector(7 downto 0) := "11001010";
  signal bt : bit_vector(3 downto 0);
  signal k : integer := 2;
  function shuffle (x : std_logic_vector(0 to 7)) return std_logic_vector is
  begin
    return x xor std_logic_vector'(x(7) & (not x(1 to 7)));
  end;
  function pick (b : bit_vector; n : integer) return bit_vector is
  begin
    return b(n + 3 downto n) and b(3 downto 0);
  end;
begin
  t <= s and std_logic_vector'(s(0) & (not s(0 to 6)));
  u <= shuffle(s) or std_logic_vector'((not s(4 to 7)) & s(0 to 3));
  bt <= bs(k + 3 downto k) nand bs(3 downto 0);
  process
    variable r : std_logic_vector(0 to 7);
    variable b : bit_vector(7 downto 0) := "11001010";
    variable a : bit_vector(3 downto 0) := "0110";
    variable j : integer := 2;
  begin
    wait for 1 ns;
    r := s and std_logic_vector'(s(0) & (not s(0 to 6)));
    report "r " & std_logic'image(r(0)) & std_logic'image(r(3)) & std_logic'image(r(7));
    report "t " & std_logic'image(t(0)) & std_logic'image(t(3)) & std_logic'image(t(7));
    report "u " & std_logic'image(u(0)) & std_logic'image(u(2)) & std_logic'image(u(5));
    a := b(j + 3 downto j) and a;
    report "a " & bit'image(a(3)) & bit'image(a(2)) & bit'image(a(1)) & bit'image(a(0));
    a := pick(b, j + 1);
    report "pick " & bit'image(a(3)) & bit'image(a(2)) & bit'image(a(1)) & bit'image(a(0));
    report "bt " & bit'image(bt(3)) & bit'image(bt(2)) & bit'image(bt(1)) & bit'image(bt(0));
    r := (s(j to j + 3) or "0101") & (not s(j to j + 3));
    report "r2 " & std_logic'image(r(0)) & std_logic'image(r(2)) & std_logic'image(r(5));
    wait;
  end process;
end;
