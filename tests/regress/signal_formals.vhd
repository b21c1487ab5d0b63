-- Signal formals of mode in: read through the descriptor the call passes,
-- waited on inside the procedure, and passed on to another procedure.
entity signal_formals is
end signal_formals;
architecture a of signal_formals is
  signal b : bit := '0';
  signal n : integer := 3;
  type ivec is array (0 to 3) of integer;
  signal v : ivec := (1, 2, 3, 4);
  procedure wait_for_one(signal flag : in bit; seen : out time) is
  begin
    wait until flag = '1';
    seen := now;
  end wait_for_one;
  function doubled(signal x : integer) return integer is
  begin
    return 2 * x;
  end doubled;
  function third(signal a : ivec) return integer is
  begin
    return a(2);
  end third;
  procedure pass_on(signal flag : in bit; seen : out time) is
  begin
    wait_for_one(flag, seen);
  end pass_on;
begin
  b <= '1' after 5 ns, '0' after 6 ns, '1' after 9 ns;
  n <= 21 after 2 ns;
  process
    variable t : time;
  begin
    assert doubled(n) = 6 report "signal in formal read" severity error;
    assert third(v) = 3 report "array signal in formal read" severity error;
    wait_for_one(b, t);
    assert t = 5 ns and now = 5 ns report "wait on a signal formal" severity error;
    assert doubled(n) = 42 report "signal formal read after a wait" severity error;
    pass_on(b, t);
    assert t = 9 ns report "signal formal passed on" severity error;
    report "signal formals checked";
    wait;
  end process;
end a;
