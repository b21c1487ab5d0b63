-- Concurrent signal assignments: each is a process that runs once at
-- initialisation and again whenever a signal it reads changes.
entity concurrent is
end concurrent;

architecture rtl of concurrent is
  signal n : integer := 0;
  signal doubled : integer;
  signal sign : integer;
  signal name_code : integer;
  signal constant_one : bit;
begin
  doubled <= n + n after 1 ns;
  sign <= 1 when n > 2 else 0;
  with n select
    name_code <= 10 when 1,
                 20 when 2 | 3,
                 30 when others;
  constant_one <= '1';

  count: process
  begin
    wait for 10 ns;
    n <= n + 1;
  end process;

  watch: process
  begin
    wait on doubled, sign, name_code, constant_one;
    if constant_one = '1' and n = 0 then
      report "constant one at initialisation";
    end if;
    if doubled = 6 then
      report "doubled is six";
    end if;
    if sign = 1 and doubled = 4 then
      report "sign before doubled";
    end if;
    if name_code = 20 then
      report "name code twenty";
    end if;
    if name_code = 30 and n = 4 then
      report "name code thirty";
    end if;
  end process;
end rtl;
