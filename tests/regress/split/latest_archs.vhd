-- Two architectures of each entity in one design file: the second one is
-- the most recently analysed, which a default binding takes
architecture zfirst of latest_leaf is
begin
  y <= 1;
end architecture zfirst;

architecture asecond of latest_leaf is
begin
  y <= 2;
end architecture asecond;

architecture zfirst of latest_top is
begin
  process
  begin
    report "top architecture zfirst";
    wait;
  end process;
end architecture zfirst;

architecture asecond of latest_top is
begin
  process
  begin
    report "top architecture asecond";
    wait;
  end process;
end architecture asecond;
