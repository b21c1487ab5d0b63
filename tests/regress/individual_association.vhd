-- Individual association of the elements of a constrained formal in calls:
-- each actual goes to the element its index names, for in, out and inout
-- formals; a slice of an unconstrained formal gives the formal its bounds,
-- as a conversion to a constrained subtype gives its value.
entity individual_association is end;
architecture a of individual_association is
  procedure show(v : in bit_vector(1 downto 0)) is
  begin
    report "v(1)=" & bit'image(v(1)) & " v(0)=" & bit'image(v(0));
  end;
  procedure give(v : out bit_vector(1 downto 0)) is
  begin
    v := "10";
  end;
  procedure bounds(s : string) is
  begin
    report "s'left=" & integer'image(s'left) & " s=" & s;
  end;
  subtype s46 is string(4 to 6);
  procedure swap(v : inout bit_vector(0 to 2)) is
  begin
    v := v(2) & v(1) & v(0);
  end;
begin
  process
    variable a, b : bit;
    variable w : bit_vector(0 to 3) := "0011";
    variable t : string(1 to 3) := "xyz";
  begin
    show(v(0) => '0', v(1) => '1');
    give(v(0) => a, v(1) => b);
    report "a=" & bit'image(a) & " b=" & bit'image(b);
    swap(v(0) => w(3), v(1) => w(0), v(2) => w(1));
    report "w=" & bit'image(w(0)) & bit'image(w(1)) & bit'image(w(2)) & bit'image(w(3));
    show(v(1 downto 0) => "10");
    bounds(s(4 to 6) => "abc");
    bounds(s(4 to 6) => t);
    bounds(s46(t));
    wait;
  end process;
end;
