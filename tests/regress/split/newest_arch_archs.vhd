-- Architectures of both entities, interleaved: a binding that names none
-- takes the last one analysed of each (asecond of latest_e, two of
-- latest_f), not one analysed with its entity.
architecture one of latest_f is
begin
  y <= 10 * k + 1;
end architecture one;

architecture asecond of latest_e is
begin
  y <= 2;
end architecture asecond;

architecture two of latest_f is
begin
  y <= 10 * k + 2;
end architecture two;
