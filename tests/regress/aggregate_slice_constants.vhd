-- Constants of unconstrained arrays of arrays given by positional
-- aggregates whose elements are slices of other objects: in the
-- architecture, in a process (slices of variables), in a function (slices
-- of a parameter), the slice first or last; and the same aggregates given
-- to constrained signals and variables.
entity aggregate_slice_constants is
end entity;
architecture a of aggregate_slice_constants is
  type byte_array is array (integer range <>) of bit_vector(7 downto 0);
  function img (b : bit_vector) return string is
    variable s : string(1 to b'length);
    variable k : integer := 1;
  begin
    for i in b'range loop
      s(k) := bit'image(b(i))(2);
      k := k + 1;
    end loop;
    return s;
  end function;
  procedure show (tag : string; c : byte_array) is
    variable text : string(1 to 9 * c'length);
  begin
    for i in 0 to c'length - 1 loop
      text(9 * i + 1 to 9 * i + 9) := img(c(c'left + i)) & " ";
    end loop;
    report tag & " " & integer'image(c'left) & " " & integer'image(c'length) & ": " & text;
  end procedure;
  function pick (x : bit_vector(15 downto 0)) return byte_array is
    constant r : byte_array := (x(11 downto 4), x"0f", x(15 downto 8));
  begin
    return r;
  end function;
  constant s : bit_vector(11 downto 0) := x"a5c";
  constant c1 : byte_array := (x"00", s(7 downto 0));
  constant c2 : byte_array := (s(11 downto 4), x"ff", s(9 downto 2));
  signal g : byte_array(0 to 1) := (s(8 downto 1), x"01");
begin
  process
    variable sv : bit_vector(11 downto 0) := x"3c6";
    constant k1 : byte_array := (x"81", sv(7 downto 0));
    constant k2 : byte_array := (sv(10 downto 3), sv(3 downto 0) & sv(11 downto 8));
    variable v : byte_array(1 to 2) := (sv(11 downto 4), s(7 downto 0));
  begin
    show("c1", c1);
    show("c2", c2);
    show("g", g);
    show("k1", k1);
    show("k2", k2);
    show("v", v);
    show("pick", pick(x"1234"));
    sv := x"e71";
    v := (sv(11 downto 4), sv(7 downto 0));
    show("v", v);
    wait;
  end process;
end architecture;
