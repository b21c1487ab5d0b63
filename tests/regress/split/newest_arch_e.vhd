-- Two entities; one architecture of latest_e is analysed with it, the
-- others from a file analysed later.
entity latest_e is
  port (y : out integer);
end entity latest_e;

architecture zfirst of latest_e is
begin
  y <= 1;
end architecture zfirst;

entity latest_f is
  generic (k : integer);
  port (y : out integer);
end entity latest_f;
