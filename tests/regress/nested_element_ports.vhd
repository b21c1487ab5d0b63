-- Ports of array-of-arrays types associated by nested element formals
-- (`i(1)(2) => b`): an in port read by a process sensitive to it, an out
-- port driven as a whole.
package nested_element_ports_pkg is
  type row is array (1 to 2) of integer;
  type mat is array (1 to 2) of row;
end;
use work.nested_element_ports_pkg.all;
entity nested_element_ports_sub is port (i : in mat; o : out mat); end;
architecture a of nested_element_ports_sub is begin
  o <= (i(2), i(1));
  process (i) begin
    report "i " & integer'image(i(1)(1)) & integer'image(i(1)(2)) & integer'image(i(2)(1)) & integer'image(i(2)(2));
  end process;
end;
use work.nested_element_ports_pkg.all;
entity nested_element_ports is end;
architecture a of nested_element_ports is
  signal a, b, c, d : integer := 0;
  signal w, x, y, z : integer;
  signal r : row := (5, 6);
begin
  u : entity work.nested_element_ports_sub
    port map (i(1)(1) => a, i(1)(2) => b, i(2)(1) => c, i(2)(2) => d,
              o(1)(1) => w, o(1)(2) => x, o(2)(1) => y, o(2)(2) => z);
  v : entity work.nested_element_ports_sub
    port map (i(1) => r, i(2)(1) => a, i(2)(2) => b, o => open);
  process begin
    a <= 1; b <= 2; c <= 3; d <= 4;
    wait for 1 ns;
    report integer'image(w) & integer'image(x) & integer'image(y) & integer'image(z);
    wait;
  end process;
end;
