-- The processes of a for-generate wake on, drive and read their own
-- iteration's elements: each element of `r` has one driver, in its own
-- iteration, and an iteration wakes only when the element it is
-- sensitive to changes. An outer signal read by every iteration, the
-- parameter in arithmetic and in the reports, and each iteration's path
-- and instance names.
entity generate_wakes is
end generate_wakes;

architecture rtl of generate_wakes is
  type words is array (0 to 5) of integer;
  signal r : words := (others => 0);
  signal wakes : words := (others => 0);
  signal scale : integer := 2;
begin
  r(0) <= 1 after 1 ns, 2 after 3 ns, 2 after 5 ns, 7 after 7 ns;
  scale <= 3 after 6 ns;

  cells: for i in 1 to 5 generate
    step: process (r(i - 1))
      variable seen : integer := 0;
    begin
      seen := seen + 1;
      if i mod 2 = 0 then
        r(i) <= r(i - 1) * scale + i;
      else
        r(i) <= r(i - 1) + i;
      end if;
      wakes(i) <= seen;
      if seen = 1 then
        report "cell " & integer'image(i) & " at " & step'path_name;
        report "cell " & integer'image(i) & " is " & step'instance_name;
      end if;
    end process;
  end generate;

  final: process
  begin
    wait for 20 ns;
    for k in 0 to 5 loop
      report "r(" & integer'image(k) & ") = " & integer'image(r(k)) & " after " & integer'image(wakes(k)) & " wakes";
    end loop;
    wait;
  end process;
end rtl;
