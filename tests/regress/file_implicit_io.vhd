-- The implicit READ and WRITE of file types of strings, characters and
-- unconstrained arrays, given string literals and aggregates.
entity file_implicit_io is end;
architecture a of file_implicit_io is
  type text_file is file of string;
  type char_file is file of character;
  type int_vector is array (natural range <>) of integer;
  type int_file is file of int_vector;
  type bits_file is file of bit_vector;
begin
  process
    file f : text_file open write_mode is "file_implicit_io_text.tmp";
    file c_out : char_file open write_mode is "file_implicit_io_char.tmp";
    file i_out : int_file open write_mode is "file_implicit_io_int.tmp";
    file b_out : bits_file open write_mode is "file_implicit_io_bits.tmp";
    variable c : character := 'q';
    variable s : string(1 to 3);
    variable n : natural;
    variable iv : int_vector(0 to 2);
    variable bv : bit_vector(0 to 1);
  begin
    write(f, "abc");
    write(c_out, c);
    write(i_out, (1, 2, 3));
    write(b_out, bit_vector'(""));
    write(b_out, "10");
    file_close(f);
    file_close(c_out);
    file_close(i_out);
    file_close(b_out);
    file_open(f, "file_implicit_io_text.tmp", read_mode);
    read(f, s, n);
    file_open(c_out, "file_implicit_io_char.tmp", read_mode);
    read(c_out, c);
    file_open(i_out, "file_implicit_io_int.tmp", read_mode);
    read(i_out, iv, n);
    file_open(b_out, "file_implicit_io_bits.tmp", read_mode);
    read(b_out, bv, n);
    report s & " " & c & " " & integer'image(iv(2)) & " " & integer'image(n);
    read(b_out, bv, n);
    report bit'image(bv(0)) & " " & integer'image(n);
    wait;
  end process;
end;
