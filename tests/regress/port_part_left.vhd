-- An out port without a default gives the element it is mapped to its
-- type's left value, a buffer port its default to a slice, while another
-- process drives a further element of the same signal.
entity port_part_left_unit is
  port (a : out integer; v : buffer bit_vector(1 to 2) := "10");
end;
architecture x of port_part_left_unit is
begin
end;
entity port_part_left is end;
architecture t of port_part_left is
  type iv is array (1 to 3) of integer;
  signal arr : iv := (1, 2, 3);
  signal bv : bit_vector(0 to 3) := "0000";
begin
  u1 : entity work.port_part_left_unit port map (a => arr(2), v => bv(2 to 3));
  arr(1) <= 5 after 1 ns;
  process begin
    report "arr=" & integer'image(arr(1)) & "," & integer'image(arr(2)) & "," & integer'image(arr(3)) &
       " bv=" & bit'image(bv(0)) & bit'image(bv(1)) & bit'image(bv(2)) & bit'image(bv(3));
    wait for 2 ns;
    report "arr=" & integer'image(arr(1)) & "," & integer'image(arr(2)) & "," & integer'image(arr(3));
    wait;
  end process;
end;
