library ieee;
use ieee.std_logic_1164.all;

entity bv_to_slv is
end entity;

architecture behav of bv_to_slv is
  constant c : bit_vector(3 downto 0) := "0110";
  signal sb : bit_vector(3 downto 0) := "1001";
  signal s1 : std_logic_vector(3 downto 0);
  signal s2 : std_ulogic_vector(3 downto 0);
  signal s3 : std_ulogic_vector(3 downto 0);
  signal s4 : std_logic_vector(1 downto 0);

  function img(v : std_ulogic_vector) return string is
    variable r : string(1 to v'length);
    variable k : integer := 1;
  begin
    for i in v'range loop
      case v(i) is
        when 'U' => r(k) := 'U';
        when 'X' => r(k) := 'X';
        when '0' => r(k) := '0';
        when '1' => r(k) := '1';
        when others => r(k) := '?';
      end case;
      k := k + 1;
    end loop;
    return r;
  end function;
begin
  process
    variable vb : bit_vector(3 downto 0) := "0110";
    variable v1 : std_logic_vector(3 downto 0);
    variable v2 : std_ulogic_vector(3 downto 0);
    variable v3 : std_ulogic_vector(3 downto 0);
    variable v4 : std_logic_vector(1 downto 0);
    variable v5 : std_ulogic;
  begin
    -- variable argument, assigned to variables
    v1 := to_stdlogicvector(vb);
    v2 := to_stdulogicvector(vb);
    v3 := to_x01(vb);
    v4 := to_stdlogicvector(vb(2 downto 1));
    report "var: " & img(std_ulogic_vector(v1)) severity note;
    report "var: " & img(v2) severity note;
    report "var: " & img(v3) severity note;
    report "var slice: " & img(std_ulogic_vector(v4)) severity note;
    v5 := to_stdlogicvector(vb)(1);
    report "var element: " & std_ulogic'image(v5) severity note;
    -- signal argument
    v1 := to_stdlogicvector(sb);
    v2 := to_stdulogicvector(sb);
    v3 := to_x01(sb);
    v4 := to_stdlogicvector(sb(3 downto 2));
    report "sig: " & img(std_ulogic_vector(v1)) severity note;
    report "sig: " & img(v2) severity note;
    report "sig: " & img(v3) severity note;
    report "sig slice: " & img(std_ulogic_vector(v4)) severity note;
    -- constant argument
    v1 := to_stdlogicvector(c);
    v2 := to_stdulogicvector(c);
    v3 := to_x01(c);
    v4 := to_x01(c(1 downto 0));
    report "const: " & img(std_ulogic_vector(v1)) severity note;
    report "const: " & img(v2) severity note;
    report "const: " & img(v3) severity note;
    report "const slice: " & img(std_ulogic_vector(v4)) severity note;
    -- assigned to signals
    s1 <= to_stdlogicvector(vb);
    s2 <= to_stdulogicvector(sb);
    s3 <= to_x01(vb);
    s4 <= to_stdlogicvector(vb(3 downto 2));
    wait for 1 ns;
    report "signals: " & img(std_ulogic_vector(s1)) & " " & img(s2) & " " & img(s3) & " " & img(std_ulogic_vector(s4)) severity note;
    vb := "1100";
    s1 <= to_stdlogicvector(c);
    s2 <= to_stdulogicvector(vb);
    s3 <= to_x01(sb);
    s4 <= to_x01(sb(1 downto 0));
    wait for 1 ns;
    report "signals: " & img(std_ulogic_vector(s1)) & " " & img(s2) & " " & img(s3) & " " & img(std_ulogic_vector(s4)) severity note;
    -- single bits
    v5 := to_stdulogic(vb(3));
    report "bit: " & std_ulogic'image(v5) & " " & std_ulogic'image(to_x01(sb(0))) & " " & std_ulogic'image(to_stdulogic(c(0)));
    -- the result of another conversion of the same package
    v1 := to_stdlogicvector(to_bitvector(v1(3 downto 2) & "01"));
    v3 := to_x01(to_bitvector(std_logic_vector'("1H0L")));
    report "nested: " & img(std_ulogic_vector(v1)) & " " & img(v3);
    wait;
  end process;
end architecture;
