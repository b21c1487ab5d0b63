-- Package functions reached only through an expanded name without actuals
-- or through the value of an attribute specification: their bodies are
-- kept by the elaborator and called.
package package_calls_pkg is
  type three is range 1 to 3;
  type flags is array (three) of boolean;
  function answer return integer;
  function flags_of(n : integer) return flags;
end package_calls_pkg;

package body package_calls_pkg is
  function answer return integer is
  begin
    return 42;
  end;
  function flags_of(n : integer) return flags is
    variable f : flags := (others => false);
  begin
    f(three(n)) := true;
    return f;
  end;
end package_calls_pkg;

use work.package_calls_pkg.all;
entity package_calls is
  generic (g : integer := 2);
  port (p : boolean := false);
  attribute marks : flags;
  attribute marks of p : signal is flags_of(g);
end package_calls;

architecture a of package_calls is
begin
  process
    variable v : integer;
  begin
    v := work.package_calls_pkg.answer;
    report "answer = " & integer'image(v);
    report "p'marks = " & boolean'image(p'marks(1)) & " " & boolean'image(p'marks(2));
    wait;
  end process;
end a;
