-- Path and instance names inside subprograms: a subprogram's body names
-- the place where it is declared (the instance u1 and the process p), and
-- a message issued inside a subprogram names the subprogram and its unit.
package Util is
  procedure Log(msg : string);
end Util;
package body Util is
  procedure Log(msg : string) is
  begin
    report "note " & msg;
  end Log;
end Util;

use work.Util.all;
entity leaf is
  port (x : in bit);
end leaf;
architecture a of leaf is
  signal s : bit;
  procedure tell is
  begin
    report "tell path " & s'path_name & " inst " & s'instance_name;
    report "tell self " & tell'path_name;
  end tell;
begin
  p : process
    function here return string is
    begin
      return here'instance_name;
    end here;
  begin
    tell;
    report "in p: " & here;
    Log("from leaf");
    assert false report "leaf assertion" severity note;
    wait;
  end process;
end a;

use work.Util.all;
entity subprogram_paths is
end subprogram_paths;
architecture rtl of subprogram_paths is
  component leaf port (x : in bit); end component;
  for all : leaf use entity work.leaf(a);
  signal x : bit;
begin
  u1 : leaf port map (x);
  top_p : process
  begin
    Log("from top");
    wait;
  end process;
end rtl;
