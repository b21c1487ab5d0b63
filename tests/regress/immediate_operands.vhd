-- Constants as call arguments and as the second operand of compares, and
-- branches on a compare's truth value, at every width the code generator
-- compares: characters and enumerations (8 bits), integers at their
-- extremes, negated and nested conditions, and addresses of objects passed
-- to calls (signals, package and architecture constants and variables).
package immediate_pkg is
  constant table : string := "abc";
  function pick(s : string; i : integer) return character;
  function span(lo, hi : integer) return integer;
end package;

package body immediate_pkg is
  function pick(s : string; i : integer) return character is
  begin
    return s(i);
  end function;

  function span(lo, hi : integer) return integer is
  begin
    return hi - lo;
  end function;
end package body;

use work.immediate_pkg.all;

entity immediate_operands is
end entity;

architecture a of immediate_operands is
  type state_t is (idle, busy, done, failed);
  signal st : state_t := idle;
  signal n : integer := 0;
  signal ch : character := 'a';
  signal bits : bit_vector(7 downto 0) := "10100101";
  constant local_text : string := "xyz";
begin
  process
    variable v : integer;
    variable c : character;
    variable s : state_t;
    variable text : string(1 to 3) := "pqr";
  begin
    -- Calls with constant arguments at the integer extremes.
    report "span " & integer'image(span(1, 2147483647));
    report "span " & integer'image(span(-2147483647, -1));
    report "span " & integer'image(span(0, 0));
    report "pick " & pick(table, 2) & pick(local_text, 3) & pick(text, 1) & pick("mno", 1);
    for k in integer range -3 to 3 loop
      v := k * 715827882;
      -- Compares with constants, both signs and both directions.
      if v < -1 then report integer'image(v) & " < -1"; end if;
      if v >= 1431655764 then report integer'image(v) & " >= 1431655764"; end if;
      if not (v > -2147483646) then report integer'image(v) & " not > -2147483646"; end if;
      if (v = 0) = false then report integer'image(v) & " (= 0) = false"; end if;
      if (v /= 715827882) = true then null; else report integer'image(v) & " is 715827882"; end if;
    end loop;
    for k in character'val(96) to character'val(100) loop
      c := k;
      if c = 'b' then report "char b"; end if;
      if c > 'b' and c <= 'c' then report "char c"; end if;
      if not (c < 'c') then report "char " & c & " not < c"; end if;
    end loop;
    for k in state_t loop
      s := k;
      if s = done then report "state done"; end if;
      if s > busy then report "state " & state_t'image(s) & " > busy"; end if;
      if (s /= idle) = false then report "state idle"; end if;
    end loop;
    -- The same on signals.
    st <= failed;
    n <= integer'low;
    ch <= character'val(255);
    bits <= not bits;
    wait for 1 ns;
    if st = failed then report "signal state failed"; end if;
    if n < -2147483647 then report "signal n lowest"; end if;
    if ch > character'val(254) then report "signal ch highest"; end if;
    if bits(0) = '0' and bits(7) /= '1' then report "signal bits " & bit'image(bits(1)); end if;
    wait;
  end process;
end architecture;
