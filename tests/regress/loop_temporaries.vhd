-- Long loops making temporaries (numeric_std results, a function's vector
-- result, a concatenation) in one activation; nested loops, `next` and a while
-- loop. Under a small address-space limit (and by the kernel's arena check) it
-- ends only if each iteration gives its temporaries back.
library ieee;
use ieee.std_logic_1164.all;
use ieee.numeric_std.all;

entity loop_temporaries is
end loop_temporaries;

architecture a of loop_temporaries is
  function mix(x : unsigned) return unsigned is
  begin
    return x xor (x srl 3);
  end mix;
begin
  process
    variable acc : unsigned(31 downto 0) := (others => '0');
    variable step : unsigned(31 downto 0) := to_unsigned(3, 32);
    variable text : string(1 to 8) := "........";
    variable count : natural := 0;
  begin
    for i in 1 to 100000 loop
      acc := mix(acc + step);
      next when i mod 2 = 0;
      text := text(2 to 8) & character'val(48 + i mod 10);
    end loop;
    report "acc = " & integer'image(to_integer(acc(30 downto 0))) & ", text = " & text;
    for i in 1 to 200 loop
      for j in 1 to 200 loop
        acc := acc + to_unsigned(j, 32);
      end loop;
    end loop;
    while count < 50000 loop
      acc := acc - step;
      count := count + 1;
    end loop;
    report "acc = " & integer'image(to_integer(acc(30 downto 0)));
    wait;
  end process;
end a;
