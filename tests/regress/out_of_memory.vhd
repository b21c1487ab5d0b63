-- An allocation that memory cannot hold ends the run with the line of the
-- allocator: 600 million integers take more than the 32-bit address space
-- can give.
entity out_of_memory is
end out_of_memory;
architecture a of out_of_memory is
  type integers is array (natural range <>) of integer;
  type integers_ptr is access integers;
begin
  process
    variable p : integers_ptr;
  begin
    report "allocating";
    p := new integers(1 to 600000000);
    report "FAILED: 2.4 GB allocated";
    wait;
  end process;
end a;
