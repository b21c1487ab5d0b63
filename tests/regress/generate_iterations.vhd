-- Each iteration of a for-generate runs its processes with its own value of
-- the parameter, its own signals and its own process variables: the
-- parameter in indexes, slices and arithmetic, signals declared in the
-- generate, nested for-generates, if-generates on the parameter, and the
-- path names of each iteration.
entity generate_iterations is
end generate_iterations;

architecture rtl of generate_iterations is
  type words is array (0 to 4) of integer;
  signal clk : bit := '0';
  signal acc : words := (others => 0);
  signal bits : bit_vector(0 to 7) := (others => '0');
  signal sums : words := (others => 0);
begin
  clk <= not clk after 5 ns when now < 40 ns;

  cells: for i in 1 to 4 generate
    signal local : integer := i * 10;
    signal pair : bit_vector(1 downto 0) := "00";
  begin
    step: process (clk)
      variable count : integer := 0;
    begin
      if clk = '1' then
        count := count + i;
        local <= local + count;
        acc(i) <= acc(i - 1) + i;
        if count mod 3 = 0 then
          pair(i mod 2) <= not pair(i mod 2);
        end if;
      end if;
    end process;

    bits(2 * i - 2 to 2 * i - 1) <= pair;
    sums(i) <= local;

    odd: if i mod 2 = 1 generate
      show: process
      begin
        wait for i * 1 ns;
        report "odd " & integer'image(i) & " at " & show'path_name;
        report "instance " & show'instance_name;
        wait;
      end process;
    end generate;

    inner: for j in 0 to 1 generate
      watch: process
      begin
        wait for 40 ns + i * 2 ns + j * 1 ns;
        report "cell " & integer'image(i) & "." & integer'image(j) & " local "
          & integer'image(local) & " acc " & integer'image(acc(i))
          & " pair " & bit'image(pair(j)) & " at " & watch'path_name;
        wait;
      end process;
    end generate;
  end generate;

  final: process
  begin
    wait for 50 ns;
    for k in 1 to 4 loop
      report "sums(" & integer'image(k) & ") = " & integer'image(sums(k));
    end loop;
    for k in bits'range loop
      report "bits(" & integer'image(k) & ") = " & bit'image(bits(k));
    end loop;
    wait;
  end process;
end rtl;
