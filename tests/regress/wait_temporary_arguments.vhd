-- Procedures whose bodies wait, called with composite arguments that are
-- temporaries of the call (a concatenation, a function result, an
-- aggregate, a qualified literal): the arguments keep their values over
-- every wait of the body, and of a waiting procedure the body calls.
package wait_temporary_arguments_pkg is
  type pair is record
    name : string(1 to 3);
    code : bit_vector(3 downto 0);
    n    : integer;
  end record;
  type int_array is array (natural range <>) of integer;
  type time_array is array (natural range <>) of time;
  procedure show_later(s : string; d : time);
  function swapped(p : pair) return pair;
end;
package body wait_temporary_arguments_pkg is
  procedure show_later(s : string; d : time) is
  begin
    wait for d;
    report "pkg " & s;
    wait for d;
    report "pkg again " & s;
  end;
  function swapped(p : pair) return pair is
  begin
    return (p.name(3) & p.name(2) & p.name(1), not p.code, -p.n);
  end;
end;

use work.wait_temporary_arguments_pkg.all;
entity wait_temporary_arguments is end;
architecture a of wait_temporary_arguments is
  signal tick : bit := '0';
  signal label_s : string(1 to 4) := "sig!";
  function twice(s : string) return string is
  begin
    return s & s;
  end;
  function ramp(n : natural) return int_array is
    variable r : int_array(1 to n);
  begin
    for i in r'range loop
      r(i) := i * 10;
    end loop;
    return r;
  end;
  function image(v : bit_vector) return string is
    variable r : string(1 to v'length);
    variable k : positive := 1;
  begin
    for i in v'range loop
      r(k) := bit'image(v(i))(2);
      k := k + 1;
    end loop;
    return r;
  end;
  procedure show(s : string) is
  begin
    wait for 1 ns;
    report "show " & s;
    wait for 1 ns;
    report "show again " & s & " length" & integer'image(s'length);
  end;
  procedure show_bits(v : bit_vector) is
  begin
    wait for 2 ns;
    report "bits " & image(v);
  end;
  procedure show_pair(p : pair) is
  begin
    wait for 3 ns;
    report "pair " & p.name & " " & image(p.code) & integer'image(p.n);
  end;
  procedure show_ints(a : int_array) is
    variable sum : integer := 0;
  begin
    for i in a'range loop
      wait for 1 ns;
      sum := sum + a(i);
    end loop;
    report "ints sum" & integer'image(sum) & " first" & integer'image(a(a'left));
  end;
  procedure show_times(t : time_array; one : time) is
  begin
    wait for one;
    for i in t'range loop
      report "time " & integer'image(t(i) / 1 ns) & " ns";
    end loop;
    report "one " & time'image(one);
  end;
  procedure outer(s : string; v : bit_vector) is
  begin
    wait for 1 ns;
    show("<" & s & ">");
    show_bits(v & not v);
    report "outer " & s & " " & image(v);
  end;
  procedure on_tick(signal t : in bit; s : string) is
  begin
    wait until t = '1';
    report "tick " & s;
  end;
begin
  -- Makes temporaries of its own whenever the procedures the next process
  -- calls resume from a wait.
  process
    variable noise : string(1 to 44);
  begin
    for k in 1 to 100 loop
      noise := integer'image(k + 100000) & integer'image(-k - 100000) & integer'image(k + 110000)
               & integer'image(k + 120000) & integer'image(-k - 130000) & integer'image(k + 140000)
               & integer'image(k + 150000);
      wait for 500 ps;
    end loop;
    wait;
  end process;

  process
    variable n : integer := 7;
    variable bits : bit_vector(3 downto 0) := "1100";
  begin
    show("ab" & integer'image(n));
    show(twice("xy"));
    show_bits(bits & "01");
    show_bits(not bits);
    show_pair((name => "r" & "ec", code => "1001", n => n));
    show_pair(swapped(("abc", "0011", 5)));
    show_ints(ramp(3));
    show_ints((4, n, 9));
    show_times((1 ns, 2 ns * n, 3 us), n * 1 ns);
    show_later("p" & twice("q"), 2 ns);
    outer(twice("z") & "!", "10" & "0");
    wait;
  end process;

  process
  begin
    wait for 100 ns;
    tick <= '1';
    wait for 1 ns;
    tick <= '0';
    wait;
  end process;

  on_tick(tick, "c" & label_s);
end;
