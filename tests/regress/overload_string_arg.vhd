-- A call overloaded on two enumeration types, with a string literal for
-- another formal: the enumeration literal decides.
entity overload_string_arg is end;
architecture a of overload_string_arg is
  type color is (red, green);
  type shade is (light, dark);
  function f(c : color; s : string) return integer is begin return s'length; end;
  function f(c : shade; s : string) return integer is begin return 10 * s'length; end;
  procedure p(c : color; s : string) is begin report "color " & s; end;
  procedure p(c : shade; s : string) is begin report "shade " & s; end;
begin
  process begin
    report integer'image(f(red, "abc")) & " " & integer'image(f(dark, "ab"));
    p(green, "x");
    p(light, "y");
    wait;
  end process;
end;
