-- Ports associated slice by slice: an input of std_logic_vector whose
-- slices take type conversions of two signed signals, an input of
-- bit_vector whose slices take two signals, and an output whose slices
-- drive two signals. Each is read (or driven) as a whole, and the inputs
-- wake a process through its sensitivity list.
library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity slice_sink is
  port (arg : in std_logic_vector(15 downto 0));
end;
architecture a of slice_sink is
begin
  process (arg) begin
    report "converted: " & integer'image(to_integer(unsigned(arg))) & " " &
           std_logic'image(arg(15)) & std_logic'image(arg(0));
  end process;
end;

entity bit_sink is
  port (arg : in bit_vector(0 to 7));
end;
architecture a of bit_sink is
begin
  process (arg) begin
    report "plain: " & boolean'image(arg = x"5a") & " " & bit'image(arg(0)) & bit'image(arg(7));
  end process;
end;

entity slice_source is
  port (q : out bit_vector(7 downto 0));
end;
architecture a of slice_source is
begin
  process begin
    q <= x"a5";
    wait for 20 ns;
    q <= x"3c";
    wait;
  end process;
end;

library ieee;
use ieee.std_logic_1164.all, ieee.numeric_std.all;
entity port_slice_actuals is end;
architecture a of port_slice_actuals is
  signal a : signed(7 downto 0) := x"12";
  signal b : signed(7 downto 0) := x"a4";
  signal c : bit_vector(3 downto 0) := x"5";
  signal d : bit_vector(1 to 4) := x"a";
  signal x, y : bit_vector(3 downto 0);
begin
  converted : entity work.slice_sink
    port map (arg(7 downto 0) => std_logic_vector(a), arg(15 downto 8) => std_logic_vector(b));
  plain : entity work.bit_sink
    port map (arg(0 to 3) => c, arg(4 to 7) => d);
  driven : entity work.slice_source
    port map (q(7 downto 4) => x, q(3 downto 0) => y);

  stimulus : process begin
    wait for 5 ns;
    a <= x"13";
    wait for 5 ns;
    b <= x"05";
    wait for 5 ns;
    c <= x"0";
    wait;
  end process;

  watch : process
    procedure show is
    begin
      report "driven: " & integer'image(bit'pos(x(3))) & integer'image(bit'pos(x(0))) &
             integer'image(bit'pos(y(3))) & integer'image(bit'pos(y(0)));
    end procedure;
  begin
    wait for 1 ns;
    show;
    wait for 20 ns;
    show;
    wait;
  end process;
end;
