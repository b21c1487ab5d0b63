-- Subprograms declared in generate bodies read the generate parameter and
-- the signals and constants of their own iteration: a procedure and a
-- function of a for-generate, of a for-generate nested in it and of an
-- if-generate, called from processes and from a concurrent assignment.
entity generate_subprograms is
end entity;
architecture a of generate_subprograms is
begin
  outer : for i in 1 to 2 generate
    constant base : integer := i * 100;
    signal s : integer := i * 10;
    signal doubled : integer;
    function twice (x : integer) return integer is
    begin
      return 2 * x + base / 100;
    end function;
    procedure show (tag : string) is
    begin
      report tag & " i=" & integer'image(i) & " base=" & integer'image(base) & " s=" & integer'image(s) &
             " doubled=" & integer'image(doubled);
    end procedure;
  begin
    doubled <= twice(s);
    process is
    begin
      wait for i * 10 ns;
      show("outer");
      wait;
    end process;
    inner : for k in 0 to 1 generate
      procedure show_inner is
      begin
        report "inner i=" & integer'image(i) & " k=" & integer'image(k) & " s=" & integer'image(s) &
               " twice=" & integer'image(twice(k));
      end procedure;
    begin
      process is
      begin
        wait for i * 10 ns + k * 1 ns + 2 ns;
        show_inner;
        wait;
      end process;
    end generate;
    only_first : if i = 1 generate
      procedure show_first is
      begin
        report "first i=" & integer'image(i) & " base=" & integer'image(base);
      end procedure;
    begin
      process is
      begin
        wait for 5 ns;
        show_first;
        wait;
      end process;
    end generate;
  end generate;
end architecture;
