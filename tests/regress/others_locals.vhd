-- Locals of run-time bounds whose initial value is an aggregate of one
-- others association, stored in place: a scalar element, an element from
-- a parameter, from a call, a null range, two dimensions, and an array
-- of arrays.
entity others_locals is end;
architecture a of others_locals is
  type grid is array (natural range <>, natural range <>) of integer;
  type ivec is array (natural range <>) of integer;
  type rows is array (natural range <>) of bit_vector(1 to 2);
  function seven return integer is begin return 7; end;
  function total(n : natural; k : integer) return integer is
    variable a : ivec(1 to n) := (others => k);
    variable b : ivec(n downto 1) := (others => seven);
    variable g : grid(1 to n, 0 to 2) := (others => (others => n));
    variable s : integer := 0;
  begin
    for i in a'range loop
      s := s + a(i) + b(i);
    end loop;
    for i in g'range(1) loop
      for j in g'range(2) loop
        s := s + g(i, j);
      end loop;
    end loop;
    return s;
  end;
  function ones(n : natural) return integer is
    variable r : rows(1 to n) := (others => "10");
    variable s : integer := 0;
  begin
    for i in r'range loop
      if r(i)(1) = '1' then s := s + 1; end if;
      if r(i)(2) = '1' then s := s + 10; end if;
    end loop;
    return s;
  end;
begin
  process
  begin
    report "total " & integer'image(total(3, 2)) & " " & integer'image(total(0, 5));
    report "ones " & integer'image(ones(4));
    wait;
  end process;
end;
