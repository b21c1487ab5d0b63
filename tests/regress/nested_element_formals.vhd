-- Parameters of array-of-arrays types associated element by element
-- through nested element formals (`p(1)(2) => v`): inout and out modes,
-- three levels, a whole row beside elements of another, an unconstrained
-- outer array, and an in parameter.
library ieee; use ieee.std_logic_1164.all;
entity nested_element_formals is end;
architecture a of nested_element_formals is
  type row is array (1 to 2) of integer;
  type mat is array (1 to 2) of row;
  type rows is array (natural range <>) of row;
  type cube is array (0 to 1) of mat;
  procedure swap (p : inout mat) is
    variable t : integer;
  begin
    t := p(1)(1); p(1)(1) := p(2)(2); p(2)(2) := t;
    p(1)(2) := p(1)(2) + 100;
  end;
  procedure fill (p : out mat; base : integer) is
  begin
    p := ((base, base + 1), (base + 2, base + 3));
  end;
  procedure bump (p : inout rows) is
  begin
    for i in p'range loop p(i)(2) := p(i)(1) * 10; end loop;
  end;
  procedure twist (p : inout cube) is
  begin
    p(0)(1)(1) := p(1)(2)(2) + 1000;
    p(1)(2)(2) := -1;
  end;
  function total (p : mat) return integer is
  begin
    return p(1)(1) + p(1)(2) * 10 + p(2)(1) * 100 + p(2)(2) * 1000;
  end;
  function image (a, b, c, d : integer) return string is
  begin
    return integer'image(a) & " " & integer'image(b) & " " & integer'image(c) & " " & integer'image(d);
  end;
  signal sm : mat := ((1, 2), (3, 4));
  -- A constrained subtype of an unconstrained array of std_logic_vector.
  type slv_rows is array (natural range <>) of std_logic_vector(1 to 2);
  subtype slv_pair is slv_rows(1 to 2);
  procedure flip (p : inout slv_pair) is
    variable t : std_logic;
  begin
    t := p(1)(1); p(1)(1) := p(2)(2); p(2)(2) := t;
    p(1)(2) := not p(1)(2);
  end;
begin
  process
    variable v11, v12, v21, v22 : integer;
    variable r : row;
    variable x, y : integer;
    variable c : cube := (others => ((1, 2), (3, 4)));
  begin
    v11 := 1; v12 := 2; v21 := 3; v22 := 4;
    swap(p(1)(1) => v22, p(1)(2) => v21, p(2)(1) => v12, p(2)(2) => v11);
    report "swap " & image(v11, v12, v21, v22);
    fill(p(2)(2) => v11, p(2)(1) => v12, p(1)(2) => v21, p(1)(1) => v22, base => 5);
    report "fill " & image(v11, v12, v21, v22);
    r := (7, 8); x := 0; y := 0;
    swap(p(1) => r, p(2)(1) => x, p(2)(2) => y);
    report "row " & image(r(1), r(2), x, y);
    x := 3; y := 4;
    bump(p(0)(1) => x, p(0)(2) => v11, p(1)(1) => y, p(1)(2) => v12);
    report "bump " & image(x, v11, y, v12);
    v11 := 1; v12 := 2; v21 := 3; v22 := 4;
    report "total " & integer'image(total(p(1)(1) => v11, p(1)(2) => v12, p(2)(1) => v21, p(2)(2) => v22));
    twist(p(0) => c(1), p(1)(1) => c(0)(1), p(1)(2)(1) => x, p(1)(2)(2) => y);
    report "twist " & image(c(1)(1)(1), c(0)(1)(2), x, y);
    wait;
  end process;
  process
    variable l11, l12, l21, l22 : std_logic;
    variable w : std_logic_vector(1 to 2) := "01";
  begin
    l11 := '1'; l12 := '0'; l21 := 'X'; l22 := 'Z';
    flip(p(1)(1) => l22, p(1)(2) => l21, p(2)(1) => l12, p(2)(2) => l11);
    report "flip " & std_logic'image(l11) & std_logic'image(l12) & std_logic'image(l21) & std_logic'image(l22);
    flip(p(1) => w, p(2)(2) => l11, p(2)(1) => l12);
    report "flip " & std_logic'image(w(1)) & std_logic'image(w(2)) & std_logic'image(l11) & std_logic'image(l12);
    wait;
  end process;
  -- Slices of elements (`p(1)(1 to 2) => r`) beside elements and rows.
  process
    variable r1, r2 : row;
    variable a, b : integer;
  begin
    r1 := (1, 2); r2 := (3, 4); a := 5; b := 6;
    report "slices " & integer'image(total(p(1)(1 to 1) => r1(2 to 2), p(1)(2) => b, p(2) => r2));
    report "slices " & integer'image(total(p(1)(1 to 2) => r1, p(2)(1) => a, p(2)(2) => b));
    report "slices " & integer'image(total(p(1) => r1, p(2)(1 to 2) => r2));
    swap(p(1)(1 to 2) => r1, p(2) => r2);
    report "slices " & image(r1(1), r1(2), r2(1), r2(2));
    r1 := (1, 2); r2 := (3, 4);
    swap(p(1)(1) => a, p(1)(2 to 2) => r1(1 to 1), p(2) => r2);
    report "slices " & image(a, r1(1), r2(1), r2(2));
    wait;
  end process;
end;
