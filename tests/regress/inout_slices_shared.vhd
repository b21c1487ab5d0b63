-- Inout std_logic_vector ports whose actuals are whole signals and slices
-- of a resolved vector, two instances on each: every instance's driver is
-- resolved with the others, and each instance reads back the resolved
-- value of its actual (the bodies shared by the instances or not). A fifth
-- instance is the only source of the middle of a vector.
library ieee; use ieee.std_logic_1164.all;
entity iov_cell is
  port (b : inout std_logic_vector(1 downto 0); v : in std_logic_vector(1 downto 0);
        seen : out std_logic_vector(1 downto 0));
end;
architecture a of iov_cell is
begin
  process (v) begin
    b <= v;
  end process;
  seen <= b;
end;
library ieee; use ieee.std_logic_1164.all;
entity inout_slices_shared is end;
architecture a of inout_slices_shared is
  signal bus1 : std_logic_vector(1 downto 0);
  signal big : std_logic_vector(3 downto 0);
  signal v1, v2 : std_logic_vector(1 downto 0) := "ZZ";
  signal lone : std_logic_vector(3 downto 0);
  signal s1, s2, s3, s4, s5 : std_logic_vector(1 downto 0);
  function str(x : std_logic_vector) return string is
    constant c : string(1 to 9) := "UX01ZWLH-";
    variable r : string(1 to x'length);
    variable k : positive := 1;
  begin
    for i in x'range loop
      r(k) := c(std_logic'pos(x(i)) + 1);
      k := k + 1;
    end loop;
    return r;
  end function;
begin
  u1 : entity work.iov_cell port map (b => bus1, v => v1, seen => s1);
  u2 : entity work.iov_cell port map (b => bus1, v => v2, seen => s2);
  u3 : entity work.iov_cell port map (b => big(3 downto 2), v => v1, seen => s3);
  u4 : entity work.iov_cell port map (b => big(1 downto 0), v => v2, seen => s4);
  u5 : entity work.iov_cell port map (b => lone(2 downto 1), v => v2, seen => s5);
  bus1 <= "HL";
  process begin
    wait for 1 ns;
    report "bus=" & str(bus1) & " big=" & str(big) & " seen=" & str(s1) & " " & str(s2) & " " & str(s3) & " " & str(s4)
      & " lone=" & str(lone) & " " & str(s5);
    v1 <= "01";
    wait for 1 ns;
    report "bus=" & str(bus1) & " big=" & str(big) & " seen=" & str(s1) & " " & str(s2) & " " & str(s3) & " " & str(s4)
      & " lone=" & str(lone) & " " & str(s5);
    v2 <= "1Z";
    wait for 1 ns;
    report "bus=" & str(bus1) & " big=" & str(big) & " seen=" & str(s1) & " " & str(s2) & " " & str(s3) & " " & str(s4)
      & " lone=" & str(lone) & " " & str(s5);
    v1 <= "ZZ";
    wait for 1 ns;
    report "bus=" & str(bus1) & " big=" & str(big) & " seen=" & str(s1) & " " & str(s2) & " " & str(s3) & " " & str(s4)
      & " lone=" & str(lone) & " " & str(s5);
    wait;
  end process;
end;
