-- Postponed passive processes and assertions in an entity's statements.
entity postponed_in_entity is
  port (q : inout bit := '0');
begin
  postponed process (q) is
  begin
    report "q = " & bit'image(q);
  end process;
  watch : postponed process is
  begin
    wait on q;
    report "watch sees q = " & bit'image(q);
  end process watch;
  postponed assert q = '1' report "q low" severity note;
  check : postponed assert q = '0' report "check: q high" severity note;
end;
architecture a of postponed_in_entity is
begin
  q <= '1' after 1 ns;
end;
