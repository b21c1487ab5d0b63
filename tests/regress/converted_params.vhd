-- Conversion functions in the associations of out and inout parameters:
-- the actual's value converted in, the formal's value converted back.
entity converted_params is end;
architecture a of converted_params is
  function to_int(b : bit) return integer is
  begin
    if b = '1' then return 1; else return 0; end if;
  end;
  function to_bit(i : integer) return bit is
  begin
    if i > 0 then return '1'; else return '0'; end if;
  end;
  procedure add(n : integer; v : inout integer) is
  begin
    v := v + n;
  end;
  procedure give(n : integer; v : out integer) is
  begin
    v := n;
  end;
begin
  process
    variable x : bit := '1';
    variable y : bit := '0';
  begin
    add(-1, to_bit(v) => to_int(x));
    report "x = " & bit'image(x);
    give(5, to_bit(v) => y);
    report "y = " & bit'image(y);
    add(2, to_bit(v) => to_int(x));
    report "x = " & bit'image(x);
    wait;
  end process;
end;
