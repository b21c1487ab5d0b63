-- Reading through a null access value is the design's error: the design
-- halts at its line and the process goes no further.
entity fault_null_access is
end fault_null_access;

architecture rtl of fault_null_access is
  type int_ptr is access integer;
begin
  process
    variable p : int_ptr;
    variable v : integer;
  begin
    p := new integer'(5);
    v := p.all;
    report "read through p";
    deallocate(p);
    v := p.all;
    report "not reached";
    wait;
  end process;
end rtl;
