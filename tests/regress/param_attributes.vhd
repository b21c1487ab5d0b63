-- User-defined attributes specified for the parameters and locals of
-- subprograms: each reads its own attribute specification, in procedures and
-- functions of an architecture, of a process and of a package body.
package param_attributes_pkg is
  attribute tag : string;
  attribute weight : integer;
  function f(a : integer; b : integer) return string;
end;

package body param_attributes_pkg is
  function f(a : integer; b : integer) return string is
    attribute tag of a : constant is "pkg-a";
    attribute tag of b : constant is "pkg-b";
    constant c : integer := 3;
    attribute weight of c : constant is 30;
  begin
    return a'tag & " " & b'tag & " " & integer'image(c'weight);
  end;
end;

use work.param_attributes_pkg.all;

entity param_attributes is
end entity;

architecture a of param_attributes is
  procedure p(a : in integer; b : out integer; signal s : inout bit) is
    attribute tag of a : constant is "first";
    attribute tag of b : variable is "second";
    attribute tag of s : signal is "third";
    variable v : integer;
    attribute weight of v : variable is 7;
  begin
    report a'tag & " " & b'tag & " " & s'tag & " " & integer'image(v'weight);
  end procedure;

  procedure q(a : in integer; b : in integer) is
    attribute tag of a : constant is "q-a";
    constant k1 : integer := 1;
    constant k2 : integer := 2;
    attribute weight of k1 : constant is 12;
    attribute weight of others : constant is 11;
  begin
    report a'tag & " " & integer'image(k1'weight) & " " & integer'image(k2'weight);
  end procedure;

  signal sig : bit;
begin
  process is
    variable x : integer;
    procedure inner(a : integer) is
      attribute tag of a : constant is "inner-a";
    begin
      report a'tag;
    end;
  begin
    p(1, x, sig);
    q(1, 2);
    inner(3);
    report f(1, 2);
    wait;
  end process;
end architecture;
