-- Constants of a package that are made at run time from earlier constants
-- of their package: each is set after what it is made from.
package package_constants_base is
  type pair is record t : time; i : integer; end record;
  type pairs is array (1 to 2) of pair;
  constant first : time := time'left;
  constant one : pair := (first, 7);
  constant both : pairs := (others => one);
  constant again : pairs := (both(2), (0 fs, both(1).i + 1));
end package_constants_base;
use work.package_constants_base.all;
entity package_constants is end package_constants;
architecture a of package_constants is
begin
  process
    variable n : integer := 1;
  begin
    report "both: " & boolean'image(both(n).t = time'left) & " " & integer'image(both(n).i);
    report "again: " & boolean'image(again(n).t = time'left) & " " & integer'image(again(n + 1).i);
    wait;
  end process;
end a;
