-- A small processor-like design: a clocked state machine over
-- std_logic_vector registers (fetch, decode by a case statement on the
-- opcode, execute with numeric_std arithmetic), a program in a ROM of
-- std_logic_vector words and a RAM written and read back, and flags
-- compared as vectors. A process reports the accumulator and the cycle
-- count every 1,000 passes of its program loop.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity corelike is
end corelike;

architecture rtl of corelike is
  type rom_t is array (0 to 15) of std_logic_vector(15 downto 0);
  -- opcode (4 bits), register (4 bits), operand (8 bits)
  constant rom : rom_t := (
    x"1001",   -- 0: ld a, 1
    x"2103",   -- 1: add a, 3
    x"3200",   -- 2: st a, (b)
    x"4101",   -- 3: inc b
    x"5000",   -- 4: ld c, (b - 1)
    x"6155",   -- 5: xor a, 55
    x"7000",   -- 6: cp a, c
    x"8209",   -- 7: jz 9
    x"9000",   -- 8: sub a, c
    x"A002",   -- 9: shl a
    x"B001",   -- 10: count
    x"C00E",   -- 11: jnc 14
    x"2101",   -- 12: add a, 1
    x"0000",   -- 13: nop
    x"D000",   -- 14: report point
    x"E001");  -- 15: jmp 1
  type ram_t is array (0 to 255) of std_logic_vector(7 downto 0);
  signal ram : ram_t := (others => (others => '0'));
  type state_t is (fetch, decode, execute, writeback);
  signal state : state_t := fetch;
  signal clk : std_logic := '0';
  signal pc : unsigned(7 downto 0) := (others => '0');
  signal ir : std_logic_vector(15 downto 0) := (others => '0');
  signal a, b, c : std_logic_vector(7 downto 0) := (others => '0');
  signal result : std_logic_vector(8 downto 0) := (others => '0');
  signal zero, carry : std_logic := '0';
  signal count : unsigned(15 downto 0) := (others => '0');
begin
  clk <= not clk after 5 ns;

  core: process (clk)
    variable opcode : std_logic_vector(3 downto 0);
    variable operand : std_logic_vector(7 downto 0);
    variable sum : unsigned(8 downto 0);
  begin
    if rising_edge(clk) then
      case state is
        when fetch =>
          ir <= rom(to_integer(pc(3 downto 0)));
          pc <= pc + 1;
          state <= decode;
        when decode =>
          opcode := ir(15 downto 12);
          operand := ir(7 downto 0);
          state <= execute;
        when execute =>
          case opcode is
            when "0001" => result <= '0' & operand;
            when "0010" =>
              sum := unsigned('0' & a) + unsigned('0' & operand);
              result <= std_logic_vector(sum);
            when "0011" => ram(to_integer(unsigned(b))) <= a; result <= '0' & a;
            when "0100" => b <= std_logic_vector(unsigned(b) + 1); result <= '0' & a;
            when "0101" => c <= ram(to_integer(unsigned(b) - 1)); result <= '0' & a;
            when "0110" => result <= '0' & (a xor operand);
            when "0111" =>
              if a = c then zero <= '1'; else zero <= '0'; end if;
              result <= '0' & a;
            when "1000" =>
              if zero = '1' then pc <= unsigned(operand); end if;
              result <= '0' & a;
            when "1001" => result <= std_logic_vector(unsigned('0' & a) - unsigned('0' & c));
            when "1010" => result <= a & '0';
            when "1011" => count <= count + 1; result <= '0' & a;
            when "1100" =>
              if carry = '0' then pc <= unsigned(operand); end if;
              result <= '0' & a;
            when "1110" => pc <= unsigned(operand); result <= '0' & a;
            when others => result <= '0' & a;
          end case;
          state <= writeback;
        when writeback =>
          a <= result(7 downto 0);
          carry <= result(8);
          if result(7 downto 0) = x"00" then zero <= '1'; end if;
          state <= fetch;
      end case;
    end if;
  end process;

  watch: process (count)
  begin
    if count /= 0 and count mod 1000 = 0 then
      report "count " & integer'image(to_integer(count)) & " a " & integer'image(to_integer(unsigned(a))) &
             " b " & integer'image(to_integer(unsigned(b))) & " c " & integer'image(to_integer(unsigned(c)));
    end if;
  end process;
end rtl;
