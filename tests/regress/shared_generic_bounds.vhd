-- Ports and a signal whose bounds come from a generic, in instances of one
-- entity that map it to different values or leave it at its default: each
-- instance's signals have its own length and bounds, also where its
-- actuals have the other direction.
entity shared_generic_bounds_unit is
  generic (n : natural := 2);
  port (v : in bit_vector(0 to n - 1); w : out bit_vector(n - 1 downto 0));
end;
architecture rtl of shared_generic_bounds_unit is
  signal r : bit_vector(n downto 1);
begin
  r <= v after 1 ns;
  w <= not r after 1 ns;
  process begin
    wait for 3 ns;
    report "n=" & integer'image(n) & " v'length=" & integer'image(v'length) & " w'left=" & integer'image(w'left) &
           " r'left=" & integer'image(r'left) & " v(1)=" & bit'image(v(1)) & " r(1)=" & bit'image(r(1));
    wait;
  end process;
end;
entity shared_generic_bounds is end;
architecture t of shared_generic_bounds is
  signal a : bit_vector(0 to 3) := "0100";
  signal b : bit_vector(7 downto 0) := "01000000";
  signal c : bit_vector(0 to 1) := "10";
  signal x : bit_vector(3 downto 0);
  signal y : bit_vector(0 to 7);
  signal z : bit_vector(1 downto 0);
begin
  u1 : entity work.shared_generic_bounds_unit generic map (n => 4) port map (v => a, w => x);
  u2 : entity work.shared_generic_bounds_unit generic map (n => 8) port map (v => b, w => y);
  u3 : entity work.shared_generic_bounds_unit port map (v => c, w => z);
  process
    function image (s : bit_vector) return string is
      variable text : string(1 to s'length);
      variable i : positive := 1;
    begin
      for k in s'range loop
        text(i) := character'val(character'pos('0') + bit'pos(s(k)));
        i := i + 1;
      end loop;
      return text;
    end image;
  begin
    wait for 4 ns;
    report "x=" & image(x) & " y=" & image(y) & " z=" & image(z);
    wait;
  end process;
end;
