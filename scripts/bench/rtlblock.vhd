-- A clocked RTL block: twelve 16-bit registers and an accumulator updated
-- through numeric_std adders and resize, a four-state machine with a 6-bit
-- counter steering them (about 200 flip-flops), clocked every 10 ns.
-- Run for 1 ms: 100,000 clock cycles.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity rtlblock is
end rtlblock;

architecture rtl of rtlblock is
  type state_t is (idle, load, run, drain);
  type regs_t is array (0 to 11) of unsigned(15 downto 0);
  signal clk : std_logic := '0';
  signal rst : std_logic := '1';
  signal state : state_t := idle;
  signal count : unsigned(5 downto 0) := (others => '0');
  signal regs : regs_t := (others => (others => '0'));
  signal acc : unsigned(15 downto 0) := (others => '0');
begin
  clk <= not clk after 5 ns;
  rst <= '0' after 22 ns;

  fsm: process (clk)
  begin
    if rising_edge(clk) then
      if rst = '1' then
        state <= idle;
        count <= (others => '0');
      else
        count <= count + 1;
        case state is
          when idle => if count = 3 then state <= load; end if;
          when load => if count = 7 then state <= run; end if;
          when run => if count = 51 then state <= drain; end if;
          when drain => if count = 63 then state <= idle; end if;
        end case;
      end if;
    end if;
  end process;

  datapath: process (clk)
  begin
    if rising_edge(clk) then
      if rst = '1' then
        for i in regs'range loop
          regs(i) <= to_unsigned(i * 17 + 1, 16);
        end loop;
        acc <= (others => '0');
      else
        case state is
          when idle =>
            acc <= acc + 1;
          when load =>
            regs(0) <= regs(11) + resize(count, 16);
            for i in 1 to 11 loop
              regs(i) <= regs(i - 1);
            end loop;
          when run =>
            for i in regs'range loop
              regs(i) <= regs(i) + regs((i + 1) mod 12) + resize(regs(i)(15 downto 8), 16);
            end loop;
            acc <= acc + regs(5);
          when drain =>
            acc <= acc - resize(regs(11)(7 downto 0), 16) + 3;
        end case;
      end if;
    end if;
  end process;

  check: process
    variable sum : natural := 0;
  begin
    wait for 1 ms - 1 ns;
    for i in regs'range loop
      sum := (sum + to_integer(regs(i))) mod 65536;
    end loop;
    report "acc " & integer'image(to_integer(acc)) & " regs " & integer'image(sum) & " state " & state_t'image(state);
    wait;
  end process;
end rtl;
