-- A resolution function of a whole array type, drivers in processes of
-- several blocks: the array value is resolved at initialisation and after
-- every transaction.
entity array_resolution is end;
architecture a of array_resolution is
  type bv_array is array (natural range <>) of bit_vector(1 downto 0);
  function wired_or(v : bv_array) return bit_vector is
    variable r : bit_vector(1 downto 0) := "00";
  begin
    for i in v'range loop r := r or v(i); end loop;
    return r;
  end;
  function inverted(v : bv_array) return bit_vector is
  begin
    return not v(v'left);
  end;
  subtype rbv is wired_or bit_vector(1 downto 0);
  subtype ibv is inverted bit_vector(1 downto 0);
  signal s : rbv := "01";
  signal single : ibv := "10";
begin
  b1 : block begin
    process begin s <= "01"; wait for 2 ns; s <= "00"; wait; end process;
  end block;
  b2 : block begin
    process begin s <= "10" after 1 ns; wait; end process;
  end block;
  single <= "11" after 1 ns;
  process begin
    report "s " & bit'image(s(1)) & bit'image(s(0)) & " single " & bit'image(single(1)) & bit'image(single(0));
    wait for 1 ns; report "s " & bit'image(s(1)) & bit'image(s(0)) & " single " & bit'image(single(1)) & bit'image(single(0));
    wait for 2 ns; report "s " & bit'image(s(1)) & bit'image(s(0));
    wait;
  end process;
end;
