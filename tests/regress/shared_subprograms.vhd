-- Subprograms of an architecture that two instances use: each instance's
-- calls run bodies that read its own generic and name its own place, under
-- the default elaboration, under -fn and with the body shared (-D1). A
-- function and a procedure of the architecture, a function of a process.
entity cell is
  generic (step : integer := 1);
  port (q : out integer);
end cell;

architecture rtl of cell is
  signal total : integer := 0;
  function scaled (x : integer) return integer is
    variable v : integer := 0;
  begin
    report "scaled " & v'path_name & " " & v'instance_name;
    return x * step;
  end scaled;
  procedure bump (signal s : inout integer; amount : integer) is
  begin
    s <= s + amount;
  end bump;
begin
  run : process
    function twice (x : integer) return integer is
    begin
      return 2 * x;
    end twice;
  begin
    wait for step * 1 ns;
    bump(total, scaled(twice(1)));
    wait for 0 ns;
    report "total " & integer'image(total);
  end process;
  q <= total;
end rtl;

entity shared_subprograms is
end shared_subprograms;

architecture top of shared_subprograms is
  component cell
    generic (step : integer := 1);
    port (q : out integer);
  end component;
  for all : cell use entity work.cell(rtl);
  signal q1, q2 : integer;
begin
  u1 : cell generic map (step => 2) port map (q => q1);
  u2 : cell generic map (step => 5) port map (q => q2);
  show : process (q1, q2)
  begin
    if now > 0 ns then
      report "q1 " & integer'image(q1) & " q2 " & integer'image(q2);
    end if;
  end process;
end top;
