-- Initial values made of long runs of equal elements of every kind the
-- data layout copies (integers, reals, bytes, nested and two-dimensional
-- arrays) and of kinds it writes element by element (times, records),
-- with a data area larger than the pieces the image is written in.
entity repeated_blocks is
end repeated_blocks;

architecture a of repeated_blocks is
  type row is array (0 to 7) of integer;
  type rows is array (0 to 99) of row;
  type grid is array (0 to 63, 0 to 31) of real;
  type big is array (0 to 40000) of integer;
  type flags is array (0 to 299) of boolean;
  type tv is array (0 to 30) of time;
  type rec is record i : integer; r : real; c : character; end record;
  type recs is array (0 to 24) of rec;
  signal n : rows := (others => (others => -3));
  signal g : grid := (0 to 31 => (others => 0.25), others => (others => -1.5));
  constant b : big := (0 to 39999 => 11, others => 12);
  constant f : flags := (7 => false, others => true);
  constant t : tv := (others => 2 us);
  signal q : recs := (others => (5, -0.5, 'x'));
  constant s : string(1 to 40) := (others => 'k');
begin
  process
    variable sum : integer := 0;
    variable rs : real := 0.0;
    variable fs : integer := 0;
  begin
    for i in rows'range loop
      for j in row'range loop sum := sum + n(i)(j); end loop;
    end loop;
    for i in grid'range(1) loop
      for j in grid'range(2) loop rs := rs + g(i, j); end loop;
    end loop;
    for i in big'range loop sum := sum + b(i); end loop;
    for i in flags'range loop
      if f(i) then fs := fs + 1; end if;
    end loop;
    report "sum " & integer'image(sum) & " rs " & real'image(rs) & " fs " & integer'image(fs)
      & " g " & real'image(g(31, 31)) & real'image(g(32, 0)) & " b " & integer'image(b(40000))
      & " t " & time'image(t(30)) & " q " & integer'image(q(24).i) & real'image(q(24).r) & character'image(q(24).c)
      & " s " & s(40);
    wait;
  end process;
end a;
