-- 'STABLE and 'QUIET of a record field, an element and a slice change in the
-- cycles where the part has an event (is active), not in those of the rest
-- of the signal. dn counts the delta cycles of each nanosecond.
entity implicit_of_parts is end;
architecture a of implicit_of_parts is
  type r_t is record f : integer; g : bit; end record;
  signal r : r_t := (0, '0');
  signal v : bit_vector(3 downto 0) := "0000";
  signal dn : integer := 0;
begin
  tick: process begin
    for i in 1 to 6 loop dn <= i; wait for 0 ns; end loop;
    wait for 1 ns;
  end process;
  drv: process begin
    wait for 2 ns;
    r.f <= 1; v(1) <= '1'; wait for 0 ns; r.g <= '1'; v(2) <= '1'; wait for 0 ns; r.f <= 1; v(1) <= '1'; wait for 0 ns;
    r <= (2, '0'); v <= "1111";
    wait for 2 ns;
    v(3 downto 2) <= "00"; wait for 0 ns; v(1 downto 0) <= "00";
    wait;
  end process;
  p: process (r'stable, r.f'stable, r.g'quiet, r'quiet(1 ns), r.f'stable(1 ns)) begin
    report "r " & time'image(now) & " " & integer'image(dn mod 6) & " " & boolean'image(r'stable) & " " & boolean'image(r.f'stable)
      & " " & boolean'image(r.g'quiet) & " " & boolean'image(r'quiet(1 ns)) & " " & boolean'image(r.f'stable(1 ns));
  end process;
  q: process (v'stable, v(1)'stable, v(3 downto 2)'quiet, v(2)'stable(1 ns), v'quiet) begin
    report "v " & time'image(now) & " " & integer'image(dn mod 6) & " " & boolean'image(v'stable) & " " & boolean'image(v(1)'stable)
      & " " & boolean'image(v(3 downto 2)'quiet) & " " & boolean'image(v(2)'stable(1 ns)) & " " & boolean'image(v'quiet);
  end process;
end;
