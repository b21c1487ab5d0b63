-- A small processor datapath: an ALU of procedures with signal parameters
-- on slices of resolved signals (two nibble adders chained by a carry,
-- logic operations on halves), flags from slices of a nine-bit sum, a
-- variable adder called on slices of a variable, an incrementer of two
-- concurrent calls, a register file and a program of loads and additions.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
package cpu_datapath_pkg is
  type flags_t is record
    z, c, n, v : std_logic;
  end record;
  procedure add8(a, b : in std_logic_vector(7 downto 0); cin : in std_logic;
                 signal s : out std_logic_vector; signal co : out std_logic);
  procedure addv(a, b : in std_logic_vector; cin : in std_logic;
                 variable s : out std_logic_vector; variable co : out std_logic);
  procedure nibble_add(a, b : in std_logic_vector(3 downto 0); cin : in std_logic;
                       signal s : out std_logic_vector(3 downto 0); signal co : out std_logic);
  function flags_of(sum9 : unsigned(8 downto 0); a, b : std_logic_vector(7 downto 0)) return flags_t;
  procedure logic_op(op : in std_logic_vector(1 downto 0); a, b : in std_logic_vector;
                     signal r : out std_logic_vector);
end;
package body cpu_datapath_pkg is
  procedure add8(a, b : in std_logic_vector(7 downto 0); cin : in std_logic;
                 signal s : out std_logic_vector; signal co : out std_logic) is
    variable t : unsigned(8 downto 0);
  begin
    t := unsigned('0' & a) + unsigned('0' & b);
    if cin = '1' then t := t + 1; end if;
    s <= std_logic_vector(t(7 downto 0));
    co <= t(8);
  end;
  procedure addv(a, b : in std_logic_vector; cin : in std_logic;
                 variable s : out std_logic_vector; variable co : out std_logic) is
    variable t : unsigned(a'length downto 0);
  begin
    t := unsigned('0' & a) + unsigned('0' & b) + unsigned'(0 => cin);
    s := std_logic_vector(t(a'length - 1 downto 0));
    co := t(a'length);
  end;
  procedure nibble_add(a, b : in std_logic_vector(3 downto 0); cin : in std_logic;
                       signal s : out std_logic_vector(3 downto 0); signal co : out std_logic) is
    variable t : std_logic_vector(4 downto 0);
  begin
    t := std_logic_vector(unsigned('0' & a) + unsigned('0' & b) + ("0000" & cin));
    s <= t(3 downto 0);
    co <= t(4);
  end;
  function flags_of(sum9 : unsigned(8 downto 0); a, b : std_logic_vector(7 downto 0)) return flags_t is
    variable f : flags_t;
  begin
    if sum9(7 downto 0) = 0 then f.z := '1'; else f.z := '0'; end if;
    f.c := sum9(8);
    f.n := sum9(7);
    f.v := (a(7) xnor b(7)) and (a(7) xor sum9(7));
    return f;
  end;
  procedure logic_op(op : in std_logic_vector(1 downto 0); a, b : in std_logic_vector;
                     signal r : out std_logic_vector) is
  begin
    case op is
      when "00" => r <= a and b;
      when "01" => r <= a or b;
      when "10" => r <= a xor b;
      when others => r <= not a;
    end case;
  end;
end;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.cpu_datapath_pkg.all;
entity cpu_datapath_alu is
  port (a, b : in std_logic_vector(7 downto 0);
        op : in std_logic_vector(2 downto 0);
        y : out std_logic_vector(7 downto 0);
        fl : out std_logic_vector(3 downto 0));
end;
architecture rtl of cpu_datapath_alu is
  signal sum_lo_hi : std_logic_vector(7 downto 0) := x"00";
  signal c4, c8 : std_logic := '0';
  signal lg : std_logic_vector(7 downto 0) := x"00";
  signal wide : std_logic_vector(8 downto 0) := (others => '0');
begin
  nibble_add(a(3 downto 0), b(3 downto 0), '0', sum_lo_hi(3 downto 0), c4);
  nibble_add(a(7 downto 4), b(7 downto 4), c4, sum_lo_hi(7 downto 4), c8);
  logic_op(op(1 downto 0), a(3 downto 0), b(3 downto 0), lg(3 downto 0));
  logic_op(op(1 downto 0), a(7 downto 4), b(7 downto 4), lg(7 downto 4));
  add8(a, b, '0', wide(7 downto 0), wide(8));
  process (op, sum_lo_hi, lg, wide, c8, a, b)
    variable f : flags_t;
    variable s9 : unsigned(8 downto 0);
  begin
    s9 := unsigned(c8 & sum_lo_hi);
    f := flags_of(s9, a, b);
    if op(2) = '0' then
      y <= sum_lo_hi;
      fl <= f.z & f.c & f.n & f.v;
    else
      y <= lg;
      if lg = x"00" then fl <= "1000"; else fl <= "00" & lg(7) & '0'; end if;
    end if;
  end process;
end;

library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;
use work.cpu_datapath_pkg.all;
entity cpu_datapath_core is
  port (clk : in std_logic; acc_out : out std_logic_vector(7 downto 0); flags_out : out std_logic_vector(3 downto 0));
end;
architecture rtl of cpu_datapath_core is
  type regs_t is array (0 to 3) of std_logic_vector(7 downto 0);
  type rom_t is array (0 to 15) of std_logic_vector(11 downto 0);
  -- op(3) rd(2) rs(2) imm... : opcode 11..9, rd 8..7, rs 6..5, imm 4..0 (unused for reg ops)
  constant rom : rom_t := (
    "000" & "00" & "00" & "00011",   -- ldi r0, 3
    "000" & "01" & "00" & "00101",   -- ldi r1, 5
    "001" & "00" & "01" & "00000",   -- add r0, r1   -> 8
    "000" & "10" & "00" & "01111",   -- ldi r2, 15
    "001" & "10" & "10" & "00000",   -- add r2, r2   -> 30
    "010" & "10" & "00" & "00000",   -- adc-ish: add r2, r0 via variable adder -> 38
    "011" & "11" & "10" & "00000",   -- xor r3, r2
    "001" & "11" & "11" & "00000",   -- add r3, r3
    "100" & "00" & "00" & "11111",   -- addi r0, 31
    "001" & "00" & "00" & "00000",   -- add r0, r0
    "001" & "00" & "00" & "00000",   -- add r0, r0
    "001" & "00" & "00" & "00000",   -- add r0, r0  (overflow, carry)
    "101" & "01" & "00" & "00000",   -- swap nibbles r1
    "001" & "01" & "01" & "00000",
    "111" & "00" & "00" & "00000",
    "111" & "00" & "00" & "00000");
  signal regs : regs_t := (others => (others => '0'));
  signal pc : unsigned(3 downto 0) := (others => '0');
  signal a, b, y : std_logic_vector(7 downto 0) := x"00";
  signal op : std_logic_vector(2 downto 0) := "000";
  signal fl : std_logic_vector(3 downto 0) := "0000";
  signal ir : std_logic_vector(11 downto 0) := (others => '0');
  signal nib : std_logic_vector(7 downto 0) := x"00";
  signal nc : std_logic_vector(1 downto 0) := "00";
begin
  ir <= rom(to_integer(pc));
  a <= regs(to_integer(unsigned(ir(8 downto 7))));
  b <= regs(to_integer(unsigned(ir(6 downto 5))));
  op <= "0" & ir(10 downto 9) when ir(11 downto 9) = "011" else "000";
  u_alu : entity work.cpu_datapath_alu port map (a => a, b => b, op => op, y => y, fl => fl);
  nibble_add(a(3 downto 0), x"1", '0', nib(3 downto 0), nc(0));
  nibble_add(a(7 downto 4), x"0", nc(0), nib(7 downto 4), nc(1));
  process (clk)
    variable s : std_logic_vector(7 downto 0);
    variable co : std_logic;
    variable t : std_logic_vector(3 downto 0);
    variable imm : std_logic_vector(7 downto 0);
  begin
    if rising_edge(clk) then
      imm := "000" & ir(4 downto 0);
      case ir(11 downto 9) is
        when "000" => regs(to_integer(unsigned(ir(8 downto 7)))) <= imm;
        when "001" => regs(to_integer(unsigned(ir(8 downto 7)))) <= y;
        when "010" =>
          addv(a(3 downto 0), b(3 downto 0), '0', s(3 downto 0), co);
          addv(a(7 downto 4), b(7 downto 4), co, s(7 downto 4), co);
          regs(to_integer(unsigned(ir(8 downto 7)))) <= s;
        when "011" => regs(to_integer(unsigned(ir(8 downto 7)))) <= y;
        when "100" =>
          addv(a, imm, '0', s, co);
          regs(to_integer(unsigned(ir(8 downto 7)))) <= s;
        when "101" =>
          t := a(3 downto 0);
          s := t & a(7 downto 4);
          regs(to_integer(unsigned(ir(8 downto 7)))) <= s;
        when others => null;
      end case;
      pc <= pc + 1;
    end if;
  end process;
  acc_out <= regs(0);
  flags_out <= fl;
  process (clk)
    function hex(v : std_logic_vector) return string is
      constant digits : string(1 to 16) := "0123456789ABCDEF";
      variable r : string(1 to v'length / 4);
      alias vv : std_logic_vector(v'length - 1 downto 0) is v;
    begin
      for i in r'range loop
        r(i) := digits(to_integer(unsigned(vv(v'length - 4 * (i - 1) - 1 downto v'length - 4 * i))) + 1);
      end loop;
      return r;
    end;
    function bits(v : std_logic_vector) return string is
      variable r : string(1 to v'length);
      variable k : integer := 1;
    begin
      for i in v'range loop r(k) := std_logic'image(v(i))(2); k := k + 1; end loop;
      return r;
    end;
  begin
    if falling_edge(clk) then
      report "pc=" & integer'image(to_integer(pc)) & " a=" & hex(a) & " b=" & hex(b) & " y=" & hex(y) & " fl=" & bits(fl) & " nib=" & hex(nib) & " r=" & hex(regs(0)) & hex(regs(1)) & hex(regs(2)) & hex(regs(3));
    end if;
  end process;
end;

library ieee;
use ieee.std_logic_1164.all;
entity cpu_datapath is end;
architecture t of cpu_datapath is
  signal clk : std_logic := '0';
  signal acc : std_logic_vector(7 downto 0);
  signal f : std_logic_vector(3 downto 0);
begin
  clk <= not clk after 5 ns when now < 160 ns;
  u : entity work.cpu_datapath_core port map (clk, acc, f);
end;
