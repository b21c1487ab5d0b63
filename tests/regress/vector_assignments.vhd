-- Assignments to vectors, to their slices and to their elements: two
-- designs, zero-delay and delayed, and the text of a vector they report.
library ieee;
use ieee.std_logic_1164.all;

package vector_text is
  function img(x : std_logic_vector) return string;
end vector_text;

package body vector_text is
  function img(x : std_logic_vector) return string is
    variable s : string(1 to x'length);
    variable k : integer := 1;
  begin
    for i in x'range loop
      case x(i) is
        when '0' => s(k) := '0';
        when '1' => s(k) := '1';
        when 'Z' => s(k) := 'Z';
        when 'X' => s(k) := 'X';
        when others => s(k) := '?';
      end case;
      k := k + 1;
    end loop;
    return s;
  end img;
end vector_text;

-- Zero-delay assignments to vectors and their parts in one delta cycle: the
-- last assignment wins for each element, whether it assigned the whole
-- vector, a slice or the element; an element's waiters wake only when that
-- element changes; a zero-delay assignment cancels the vector's pending
-- transactions; two drivers of a resolved vector are resolved per element.
library ieee;
use ieee.std_logic_1164.all;
use work.vector_text.all;

entity vector_updates is
end vector_updates;

architecture a of vector_updates is
  type word_array is array (0 to 3) of std_logic_vector(7 downto 0);
  signal v : std_logic_vector(7 downto 0) := (others => '0');
  signal w : word_array := (others => (others => '0'));
  signal r : std_logic_vector(3 downto 0);

begin
  stimulus: process
  begin
    -- whole, then an element
    v <= "11110000";
    v(3) <= '1';
    wait for 1 ns;
    -- an element, then the whole (which keeps v(3) at '1')
    v(3) <= '0';
    v <= "00001000";
    wait for 1 ns;
    -- whole (which would clear v(3)), then the element back at its value
    v <= "11110111";
    v(3) <= '1';
    wait for 1 ns;
    -- whole, slice, whole
    v <= "10101010";
    v(7 downto 4) <= "0000";
    v <= "11001100";
    wait for 1 ns;
    -- whole, then two overlapping slices
    v <= "00000000";
    v(5 downto 2) <= "1111";
    v(3 downto 0) <= "0101";
    wait for 1 ns;
    -- a slice, then the whole
    v(7 downto 4) <= "1111";
    v <= "00001111";
    wait for 1 ns;
    -- a vector of an array and one of its elements, and its neighbour
    w(1) <= "11111111";
    w(1)(2) <= '0';
    w(2) <= "10000001";
    wait for 1 ns;
    w(2) <= "10000001";
    w(1)(2) <= '1';
    wait for 1 ns;
    -- a zero-delay assignment cancels the pending ones
    v <= "11111111" after 3 ns;
    wait for 1 ns;
    v <= "00001111";
    wait for 5 ns;
    -- the same value again: a transaction, no event
    v <= "00001111";
    wait for 1 ns;
    wait;
  end process;

  element_waiter: process
  begin
    wait on v(3);
    report time'image(now) & " v(3) changed to " & std_logic'image(v(3)) & ", v = " & img(v);
  end process;

  vector_waiter: process (v)
  begin
    report time'image(now) & " v = " & img(v) & ", v(3)'last_value " & std_logic'image(v(3)'last_value);
  end process;

  transactions: process (v'transaction)
  begin
    report time'image(now) & " transaction on v, v(3)'event " & boolean'image(v(3)'event);
  end process;

  word_waiter: process
  begin
    wait on w(1)(2), w(2);
    report time'image(now) & " w(1) = " & img(w(1)) & ", w(2) = " & img(w(2)) & ", w(1)(2)'event " & boolean'image(w(1)(2)'event);
  end process;

  driver_a: process
  begin
    r <= "ZZ11";
    wait for 2 ns;
    r <= "0000";
    r(0) <= 'Z';
    wait;
  end process;

  driver_b: process
  begin
    r <= "00ZZ";
    wait for 2 ns;
    r(1) <= '1';
    wait;
  end process;

  resolved_waiter: process (r)
  begin
    report time'image(now) & " r = " & img(r);
  end process;
end a;

-- Delayed assignments to vectors: each element has its own driver, so
-- inertial rejection and transport preemption work element by element, and
-- a later assignment to a vector or to one of its elements replaces only
-- what it covers.
library ieee;
use ieee.std_logic_1164.all;
use work.vector_text.all;

entity vector_delays is
end vector_delays;

architecture a of vector_delays is
  signal v : std_logic_vector(7 downto 0) := (others => '0');

begin
  stimulus: process
  begin
    wait for 10 ns;
    -- inertial: a pulse that the second assignment rejects (the elements
    -- that keep the value keep their transaction)
    v <= "00001111" after 5 ns;
    wait for 2 ns;
    v <= "00000000" after 5 ns;
    wait for 10 ns;
    -- transport: several pending values, the later ones replaced
    v <= transport "00000001" after 2 ns, "00000011" after 4 ns, "00000111" after 6 ns;
    wait for 3 ns;
    v <= transport "11110000" after 2 ns;
    wait for 10 ns;
    -- an element after its vector: transport keeps the element's earlier
    -- value only
    v <= transport "10101010" after 4 ns;
    v(0) <= transport '1' after 2 ns;
    wait for 10 ns;
    -- a vector after its element: inertial replaces the element's too
    v(7) <= '0' after 1 ns;
    v <= "01010101" after 3 ns;
    wait for 10 ns;
    -- a zero-delay value, then the next ones of the same waveform
    v <= "00000001", "00000010" after 1 ns, "00000100" after 2 ns;
    wait for 10 ns;
    -- a delayed vector, then a zero-delay one that cancels it
    v <= "11111111" after 2 ns;
    v <= "00001111";
    wait;
  end process;

  vector_waiter: process (v)
  begin
    report time'image(now) & " v = " & img(v);
  end process;

  transactions: process (v'transaction)
  begin
    report time'image(now) & " transaction on v";
  end process;

  element_waiter: process
  begin
    wait on v(7);
    report time'image(now) & " v(7) = " & std_logic'image(v(7));
  end process;
end a;
