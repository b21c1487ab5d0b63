-- Equality and inequality of short arrays of every element size, of equal
-- and of different lengths, of signals, variables, slices, constants and
-- function results, and case statements over vectors.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity short_equality is
end short_equality;

architecture test of short_equality is
  type int_vec is array (natural range <>) of integer;
  type real_vec is array (natural range <>) of real;
  type bool_vec is array (natural range <>) of boolean;
  signal s9 : std_logic_vector(8 downto 0) := "100000001";
  signal t9 : std_logic_vector(0 to 8) := "100000001";
  signal s16 : std_logic_vector(15 downto 0) := x"A5C3";
  signal s17 : std_logic_vector(16 downto 0) := (others => '1');
  signal op : std_logic_vector(3 downto 0) := "0000";
  function rev(v : std_logic_vector) return std_logic_vector is
    variable r : std_logic_vector(v'reverse_range);
  begin
    for i in v'range loop r(i) := v(i); end loop;
    return r;
  end rev;
begin
  process
    variable a3 : std_logic_vector(2 downto 0) := "01X";
    variable b3 : std_logic_vector(0 to 2) := "01X";
    variable i2 : int_vec(0 to 1) := (1, -5);
    variable j2 : int_vec(3 downto 2) := (1, -5);
    variable i4 : int_vec(0 to 3) := (1, 2, 3, 4);
    variable i5 : int_vec(0 to 4) := (1, 2, 3, 4, 5);
    variable r2 : real_vec(0 to 1) := (1.5, -2.25);
    variable b7 : bool_vec(0 to 6) := (others => true);
    variable e0 : std_logic_vector(1 to 0);
    variable e1 : std_logic_vector(5 to 4);
    variable str : string(1 to 5) := "hello";
    variable pair : std_logic_vector(7 downto 0);
  begin
    report "a3=b3 " & boolean'image(a3 = b3) & " a3/=b3 " & boolean'image(a3 /= b3);
    b3(2) := 'Z';
    report "a3=b3 " & boolean'image(a3 = b3) & " a3/=b3 " & boolean'image(a3 /= b3);
    report "a3=2 " & boolean'image(a3(1 downto 0) = "1X") & " len " & boolean'image(a3 = "01");
    report "i2=j2 " & boolean'image(i2 = j2) & " i4 " & boolean'image(i4 = (1, 2, 3, 4)) & " " & boolean'image(i4 = (1, 2, 3, 5));
    report "i5 " & boolean'image(i5 = (1, 2, 3, 4, 5)) & " " & boolean'image(i5 /= (0, 2, 3, 4, 5)) & " " & boolean'image(i5(0 to 3) = i4);
    report "r2 " & boolean'image(r2 = (1.5, -2.25)) & " " & boolean'image(r2 = (1.5, 2.25));
    report "b7 " & boolean'image(b7 = (0 to 6 => true)) & " " & boolean'image(b7 = (true, true, true, true, true, true, false));
    report "e " & boolean'image(e0 = e1) & " " & boolean'image(e0 /= e1) & " " & boolean'image(e0 = "") & " " & boolean'image(e0 = "1");
    report "str " & boolean'image(str = "hello") & " " & boolean'image(str = "hellp") & " " & boolean'image(str(2 to 4) = "ell");
    report "s9 " & boolean'image(s9 = t9) & " " & boolean'image(s9 = rev(t9)) & " " & boolean'image(s9 = "100000000");
    report "s16 " & boolean'image(s16 = x"A5C3") & " " & boolean'image(s16 = x"A5C2") & " " & boolean'image(s16(15 downto 8) = x"A5") & " " & boolean'image(s16(7 downto 0) /= x"C3");
    report "s17 " & boolean'image(s17 = "11111111111111111") & " " & boolean'image(s17 = "11111111111111110");
    report "num " & boolean'image(unsigned(s16) = x"A5C3") & " " & boolean'image(std_logic_vector(unsigned(s9) + 1) = "100000010");
    for k in 0 to 5 loop
      op <= std_logic_vector(to_unsigned(k * 3, 4));
      wait for 1 ns;
      case op is
        when "0000" => report "case zero";
        when "0011" | "0110" => report "case three or six";
        when "1001" => report "case nine";
        when others => report "case others " & integer'image(to_integer(unsigned(op)));
      end case;
      pair := s16(7 downto 4) & op;
      case pair is
        when x"C0" => report "pair c0";
        when x"C9" => report "pair c9";
        when others => report "pair other";
      end case;
    end loop;
    wait;
  end process;
end test;
