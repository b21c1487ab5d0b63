-- Recursion without end runs off the process stack: the design's error,
-- the design halts and the process goes no further.
entity fault_recursion is
end fault_recursion;

architecture rtl of fault_recursion is
  function depth(n : integer) return integer is
  begin
    return depth(n + 1) + 1;
  end depth;
begin
  process
  begin
    report "recursing";
    report integer'image(depth(0));
    report "not reached";
    wait;
  end process;
end rtl;
