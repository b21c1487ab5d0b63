-- Concurrent procedure calls named by selected names.
package concurrent_call_pkg is
  procedure proc;
  procedure show(signal s : in bit);
end;
package body concurrent_call_pkg is
  procedure proc is begin report "proc called"; end;
  procedure show(signal s : in bit) is begin report "s = " & bit'image(s); end;
end;
entity concurrent_call_selected is end;
architecture a of concurrent_call_selected is
  signal s : bit := '0';
begin
  work.concurrent_call_pkg.proc;
  work.concurrent_call_pkg.show(s);
  labelled : work.concurrent_call_pkg.show(s);
  s <= '1' after 1 ns;
end;
