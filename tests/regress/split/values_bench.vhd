library utils;
use utils.values.all;
entity values_bench is end;
architecture a of values_bench is
begin
  process
  begin
    report "ack = " & integer'image(character'pos(ack_char)) & ", del = " &
           integer'image(character'pos(del_char)) & ", yes = " & boolean'image(yes) &
           ", grid(1)(2) = " & integer'image(grid(1)(2));
    wait;
  end process;
end;
