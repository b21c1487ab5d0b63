-- Event load without computation: 1,000 bit signals, each inverted by its
-- own concurrent assignment one nanosecond after it changes. Every
-- nanosecond all of them change: 10 us make 10 million events, each one a
-- delayed scalar transaction, its application and one woken process.
entity toggler is
end toggler;

architecture many of toggler is
begin
  cells: for i in 0 to 999 generate
    signal s : bit := '0';
  begin
    s <= not s after 1 ns;
  end generate;
end many;
