-- Operator symbols as the suffix of a selected name.
package operator_selected_pkg is
  type level is (low, high);
  function "and" (a, b : level) return level;
end;
package body operator_selected_pkg is
  function "and" (a, b : level) return level is
  begin
    if a = high and b = high then return high; end if;
    return low;
  end;
end;
use work.operator_selected_pkg.level;
entity operator_selected_name is end;
architecture a of operator_selected_name is
  signal x : level := work.operator_selected_pkg.high;
begin
  process
    variable i : integer := 7;
  begin
    report boolean'image(std.standard."<"(1, 2)) & " "
         & integer'image(std.standard."+"(i, 3)) & " "
         & integer'image(std.standard."-"(i)) & " "
         & level'image(work.operator_selected_pkg."and"(x, x));
    wait;
  end process;
end;
